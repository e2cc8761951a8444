#include "app/statutory.h"

#include <cmath>
#include <string>

#include "xbase/memvar.h"
#include "xbase/number.h"

namespace app {
namespace {

using xbase::Value;

struct Number {
  const char* name;
  double value;
};

// The figures of 2025 (minimum wage and guaranteed wage minimum by
// government decree; rates by the tax and social-security acts).
constexpr Number kBase[] = {
    {"KMINBER", 290800},                     // monthly minimum wage
    {"KHMINBER", 290800},                    // minimum wage as cap and base of the minimum rules
    {"KGBERMIN", 348800},                    // guaranteed wage minimum
    {"KHGBERMIN", 348800}, {"KSZJASZ", 15},  // personal income tax, per cent
    {"KJAKIE", 1.18},                        // tax base multiplier of specified benefits
    {"KSZHASZ", 13},                         // social contribution tax, per cent
    {"KTBJSZ", 18.5},                        // social-security contribution, per cent
    {"KNYJSZ", 10},                          // pension contribution, per cent
    {"KBTEJ", 4},                            // in-kind health-insurance share, per cent
    {"KBPEJ", 3},                            // cash health-insurance share, per cent
    {"KVMSZHA", 112.5},                      // minimum social contribution tax base, per cent of the minimum wage
    {"KF25KH", 656785},                      // monthly cap of the under-25 exemption
    {"KLEVHAT", 60000},                      // pay that deductions leave free
    {"KKORLHAT", 200000},                    // net-pay threshold of the deduction limit
    {"KSZHK10", 19.5},     {"KFEKHOM", 0},   // EKHO rate
    {"KEKHOM1", 15},       {"KEKHOM2", 9.5}, {"ANNYI", 0},     {"XTEOSZTEA", 0},
    {"XEEOSZTEA", 0},      {"XTEOSZTEL", 0}, {"XEEOSZTEL", 0},
};

struct Text {
  const char* name;
  const char* value;
};
constexpr Text kTexts[] = {
    {"VESZHK", "  ,17,18,19,20,21,22,23,24,25,40,41,"},
    {"EFOASZ", "700"},
    {"EFOJC", ""},
    {"NETAKS1", "0300,0301,0302,0303,0304,0305,0314,0315,"},
    {"NETAKS3", "0308,0309,0310,0311,"},
    {"OSZTAL08", "0364"},
};

// Allowance codes at the full and at half the social contribution tax rate.
constexpr const char* kFullRateCodes[] = {"17", "20", "21", "22", "24", "25"};
constexpr const char* kHalfRateCodes[] = {"18", "19", "23", "30", "40", "41"};

double round_to(double x, int n) { return xbase::round_half_away(x, n); }

}  // namespace

void set_statutory_constants() {
  xbase::Memvars& m = xbase::Memvars::global();
  for (const Number& n : kBase) m.set(n.name, Value::number(n.value, n.value == std::floor(n.value) ? 0 : 2));
  for (const Text& t : kTexts) m.set(t.name, Value::text(t.value));
  m.set("VOSZTELO", Value::logical(false));

  const double szha = m.get("KSZHASZ").num;
  for (const char* code : kFullRateCodes) m.set(std::string("KSZHK") + code, Value::number(szha));
  for (const char* code : kHalfRateCodes) m.set(std::string("KSZHK") + code, Value::number(szha / 2, 1));

  const double minber = m.get("KMINBER").num, hminber = m.get("KHMINBER").num, gbermin = m.get("KGBERMIN").num;
  m.set("KFGBMIN", Value::number(round_to(gbermin / 2 * 1.1, 0)));
  m.set("KGYEDMAX", Value::number(round_to(2 * minber * 0.7, 0)));
  m.set("KROK", Value::number(round_to(minber / 3, -2)));
  // Daily public charge of simplified employment, two sets by work type.
  m.set("KEFO103", Value::number(std::trunc(round_to(hminber * 0.005, -2))));
  m.set("KEFO105", Value::number(std::trunc(round_to(hminber * 0.005, -2))));
  m.set("KEFO106", Value::number(std::trunc(round_to(hminber * 0.01, -2))));
  m.set("KEFO203", Value::number(std::trunc(round_to(hminber * 0.0075, -2))));
  m.set("KEFO205", Value::number(std::trunc(round_to(hminber * 0.0075, -2))));
  m.set("KEFO206", Value::number(std::trunc(round_to(hminber * 0.015, -2))));
}

}  // namespace app
