// berctl eval 'EXPR': evaluates an expression with no table open.
#include <iostream>

#include "tools/command.h"
#include "xbase/expr.h"

namespace {

int run_eval(const std::string& source_utf8) {
  std::string source = tools::from_terminal(source_utf8);
  xbase::CompileError err;
  auto expr = xbase::Expression::compile(source, &err);
  if (!expr) {
    std::cerr << "berctl eval: error at position " << err.position << ": " << tools::to_terminal(err.message)
              << "\n  " << source_utf8 << "\n  " << std::string(err.position > 0 ? err.position - 1 : 0, ' ')
              << "^\n";
    return 1;
  }
  try {
    std::cout << tools::to_terminal(xbase::display(expr->eval())) << "\n";
  } catch (const xbase::Error& e) {
    std::cerr << "berctl eval: " << tools::to_terminal(e.what()) << "\n";
    return 1;
  }
  return 0;
}

tools::Registrar reg([](CLI::App& app) {
  auto* cmd = app.add_subcommand("eval", "Evaluate an expression and print its value");
  static std::string source;
  cmd->add_option("expression", source, "the expression, e.g. 'ROUND(2.675,2)'")->required();
  cmd->callback([] { tools::exit_status = run_eval(source); });
});

}  // namespace
