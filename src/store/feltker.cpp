#include "store/feltker.h"

#include <algorithm>

#include "xbase/strings.h"

namespace store {

namespace {

// The fields a group field stands for.
std::vector<std::string> expand(const std::string& field) {
  struct Group {
    const char* first;
    const char* stem;
    int count;
  } static const groups[] = {{"POT1", "POT", 6}, {"LEVKOD1", "LEVKOD", 5}, {"LEVERV1", "LEVERV", 5}, {"ET1", "ET", 5}};
  for (const Group& g : groups)
    if (field == g.first) {
      std::vector<std::string> out;
      for (int i = 1; i <= g.count; ++i) out.push_back(g.stem + std::to_string(i));
      return out;
    }
  return {field};
}

template <typename T>
bool compare(const T& a, const T& b, Relation r) {
  switch (r) {
    case Relation::Eq: return a == b;
    case Relation::Ne: return !(a == b);
    case Relation::Gt: return b < a;
    case Relation::Ge: return !(a < b);
    case Relation::Lt: return a < b;
    case Relation::Le: return !(b < a);
    case Relation::Within: return false;
  }
  return false;
}

bool term_met(const xbase::Value& f, const QueryTerm& q) {
  const xbase::Value& v = q.value;
  if (f.type == xbase::Type::Char || f.type == xbase::Type::Memo) {
    if (v.type != xbase::Type::Char) return false;
    const std::string_view field = f.str;
    const std::string_view value = xbase::rtrim(v.str);
    if (q.rel == Relation::Within) return value.find(xbase::rtrim(field)) != std::string_view::npos;
    // Not exact: the field is compared over the value's length.
    return compare(field.substr(0, std::min(field.size(), value.size())), value, q.rel);
  }
  if (q.rel == Relation::Within) return false;
  if (f.type == xbase::Type::Num && v.type == xbase::Type::Num) return compare(f.num, v.num, q.rel);
  if (f.type == xbase::Type::Date && v.type == xbase::Type::Date) return compare(f.date, v.date, q.rel);
  if (f.type == xbase::Type::Logical && v.type == xbase::Type::Logical)
    return (q.rel == Relation::Eq || q.rel == Relation::Ne) && compare(f.log, v.log, q.rel);
  return false;
}

}  // namespace

bool parse_relation(std::string_view shown, Relation* out) {
  static const std::pair<const char*, Relation> rels[] = {{"=", Relation::Eq}, {"<>", Relation::Ne}, {">", Relation::Gt},
                                                           {">=", Relation::Ge}, {"<", Relation::Lt}, {"<=", Relation::Le},
                                                           {"$", Relation::Within}};
  const std::string_view s = xbase::alltrim(shown);
  for (const auto& [text, rel] : rels)
    if (s == text) {
      *out = rel;
      return true;
    }
  return false;
}

bool query_matches(dbf::Table& t, const std::vector<QueryTerm>& terms) {
  for (const QueryTerm& q : terms) {
    bool met = false;
    for (const std::string& name : expand(q.field)) {
      const int i = t.field_index(name);
      if (i < 0) continue;
      xbase::Value f;
      if (t.get(i, f) != dbf::Status::kOk) continue;
      if (term_met(f, q)) {
        met = true;
        break;
      }
    }
    if (!met) return false;
  }
  return true;
}

bool query_first(dbf::Table& t, const std::vector<QueryTerm>& terms) {
  for (dbf::Status s = t.go_top(); s == dbf::Status::kOk && !t.eof(); s = t.skip(1))
    if (query_matches(t, terms)) return true;
  return false;
}

}  // namespace store
