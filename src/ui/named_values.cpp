#include "ui/named_values.h"

#include "ui/dialogs.h"
#include "xbase/memvar.h"

namespace ui {

using xbase::Memvars;
using xbase::Type;
using xbase::Value;

std::string named_text(std::string_view name, std::string_view fallback) {
  const Value* v = Memvars::global().find(name);
  if (!v || !v->is_text()) return std::string(fallback);
  return v->str;
}

bool named_flag(std::string_view name, bool fallback) {
  const Value* v = Memvars::global().find(name);
  if (!v || v->type != Type::Logical) return fallback;
  return v->log;
}

int named_int(std::string_view name, int fallback) {
  const Value* v = Memvars::global().find(name);
  if (!v || v->type != Type::Num) return fallback;
  return static_cast<int>(v->num);
}

void set_named_text(std::string_view name, std::string_view value) { Memvars::global().set(name, Value::text(value)); }
void set_named_flag(std::string_view name, bool value) { Memvars::global().set(name, Value::logical(value)); }
void set_named_int(std::string_view name, int value) { Memvars::global().set(name, Value::number(value)); }

std::string named_colour(std::string_view name) {
  const Value* v = Memvars::global().find(name);
  if (!v || !v->is_text()) {
    SZINEK();
    v = Memvars::global().find(name);
  }
  return v && v->is_text() ? v->str : std::string();
}

}  // namespace ui
