// Expressions and picture masks from hostile text: compiling, evaluating
// and formatting must end with a value or a clear error, never a crash.
#include <cstdint>
#include <memory>
#include <string>

#include "xbase/expr.h"
#include "xbase/picture.h"

namespace {

class FixedField : public xbase::FieldRef {
 public:
  explicit FixedField(xbase::Value v) : v_(std::move(v)) {}
  void read(xbase::Value& out) override { out = v_; }

 private:
  xbase::Value v_;
};

class Binder : public xbase::FieldBinder {
 public:
  std::unique_ptr<xbase::FieldRef> bind(std::string_view alias, std::string_view field, std::string* error) override {
    if (!alias.empty() && alias != "DOLGOZO") {
      *error = "unknown alias";
      return nullptr;
    }
    if (field == "NEV") return std::make_unique<FixedField>(xbase::Value::text("Kovács Ödön        "));
    if (field == "BER") return std::make_unique<FixedField>(xbase::Value::number(500100, 0, 8));
    if (field == "BELEP") return std::make_unique<FixedField>(xbase::Value::day(2460677));
    if (field == "AKTIV") return std::make_unique<FixedField>(xbase::Value::logical(true));
    return nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  // "expression\npicture": the expression's value is also formatted.
  std::size_t nl = in.find('\n');
  std::string source = in.substr(0, nl);
  std::string picture = nl == std::string::npos ? std::string() : in.substr(nl + 1);

  static Binder binder;
  xbase::CompileOptions opt;
  opt.fields = &binder;
  xbase::CompileError err;
  auto expr = xbase::Expression::compile(source, opt, &err);
  if (!expr) return 0;
  try {
    const xbase::Value& v = expr->eval();
    std::string shown = xbase::transform(v, picture);
    (void)shown;
  } catch (const xbase::Error&) {
  }
  return 0;
}
