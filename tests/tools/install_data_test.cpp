// The installation data (data/*.csv) agree with the rules the program
// applies to them: pay titles name return rows that exist and carry a tax
// mode the calculation knows, the calendar's counts follow from its day
// letters and from the 2025 holidays, codes are unique.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "tools/install/csv.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/strings.h"

using namespace xbase::literals;
using install::CsvFile;
using install::CsvRow;

namespace {

CsvFile load(const std::string& name) {
  CsvFile f;
  std::string err;
  EXPECT_TRUE(install::read_csv(std::string(BER_SOURCE_DIR) + "/data/" + name, &f, &err)) << err;
  return f;
}

std::string trim(std::string_view s) { return std::string(xbase::alltrim(s)); }

// The return-row list the pay-title screen and the tax-mode lookup use:
// key "row column", whether the row is a sub-row (".") and its tax mode.
struct ReturnRow {
  bool sub = false;
  std::string mode;  // three characters
};

std::map<std::string, ReturnRow> return_rows() {
  std::map<std::string, ReturnRow> rows;
  CsvFile m = load("d2508m.csv"), a = load("d2508a.csv");
  for (const CsvRow& r : m.rows) {
    std::string adoz = m.cell(r, "ADOZ"), tbe = m.cell(r, "TBE");
    if (trim(adoz).empty() || (tbe != "b" && tbe != "e" && tbe != "f")) continue;
    rows[m.cell(r, "MSOR") + m.cell(r, "DO")] = {m.cell(r, "DME") == "M", xbase::padr(adoz, 3)};
  }
  for (const CsvRow& r : a.rows) {
    std::string adoz = a.cell(r, "ADOZ");
    if (trim(adoz).empty()) continue;
    rows[a.cell(r, "MSOR") + a.cell(r, "DO")] = {trim(adoz).size() == 1, xbase::padr(adoz, 3)};
  }
  rows["NEM"] = {false, "M  "};
  return rows;
}

TEST(InstallData, PayTitlesNameExistingReturnRowsWithAKnownTaxMode) {
  std::set<std::string> known;
  for (std::string_view m : {"ÖBA"_852, "ÖNA"_852, "ÖEA"_852, "ÖÖA"_852, "ÖBK"_852, "ÖNK"_852, "ÖÖK"_852,
                             "ÖME"_852, "EMJ"_852, "BKJ"_852, "M  "_852, "EKH"_852, "KA "_852, "NE "_852, "EFO"_852})
    known.emplace(m);
  const std::string netaks1 = "0300,0301,0302,0303,0304,0305,0314,0315,", netaks3 = "0308,0309,0310,0311,";
  auto rows = return_rows();
  CsvFile j = load("jogcim25.csv");
  ASSERT_GT(j.rows.size(), 40u);
  std::set<std::string> codes;
  for (const CsvRow& r : j.rows) {
    std::string code = j.cell(r, "JOGCIM");
    SCOPED_TRACE("pay title " + code);
    EXPECT_TRUE(codes.insert(code).second) << "code twice";
    std::string a1 = trim(j.cell(r, "ASZO1")), a2 = trim(j.cell(r, "ASZO2")), a3 = trim(j.cell(r, "ASZO3"));
    ASSERT_TRUE(rows.count(a1)) << "first return row " << a1 << " is not in the form descriptions";
    EXPECT_FALSE(rows[a1].sub) << a1 << " is a sub-row";
    for (const std::string& sub : {a2, a3}) {
      if (sub.empty()) continue;
      ASSERT_TRUE(rows.count(sub)) << "return row " << sub << " is not in the form descriptions";
      EXPECT_TRUE(rows[sub].sub) << sub << " must be a sub-row";
    }
    if (!a2.empty()) {
      EXPECT_EQ(a2.substr(0, 3), a1.substr(0, 3));
    }
    std::string mode = rows[a2.empty() ? a1 : a2].mode;
    EXPECT_TRUE(known.count(mode)) << "tax mode " << xbase::cp852_to_utf8(mode);
    EXPECT_EQ(xbase::padr(j.cell(r, "ADOZ"), 3), mode) << "ADOZ disagrees with the return row's tax mode";
    if (j.cell(r, "NTAK") == "I") {
      bool eligible = netaks1.find(a1.substr(0, 4) + ",") != std::string::npos ||
                      (!a3.empty() && netaks3.find(a3.substr(0, 4) + ",") != std::string::npos);
      EXPECT_TRUE(eligible) << "NTAK on a row that does not admit it";
    }
    if (mode == "EMJ" || mode == "BKJ") {
      EXPECT_TRUE(a3.empty() || a3.substr(0, 3) == "002") << "benefit tax split rows are 0020..0022";
    }
  }
  // The fixed titles the posting and the calculation name.
  for (const char* fixed : {"900", "901", "902", "903", "904", "905", "920", "921", "922", "923"})
    EXPECT_TRUE(codes.count(fixed)) << "fixed pay title " << fixed << " missing";
  for (const CsvRow& r : j.rows)
    if (j.cell(r, "JOGCIM") == "903") {
      EXPECT_EQ(j.cell(r, "JCNEV"), "K.képtelen msz.napon"_852);
    }
  // Simplified employment is recognised by its row code.
  bool efo = false;
  for (const CsvRow& r : j.rows) efo = efo || j.cell(r, "ASZO1").find("700") != std::string::npos;
  EXPECT_TRUE(efo);
}

TEST(InstallData, FormRowsAndCodesAreUnique) {
  struct Case {
    const char* file;
    std::vector<const char*> key;
  };
  for (const Case& c : {Case{"d2508m.csv", {"LAP", "LJ", "BJ", "MSOR", "DO"}}, Case{"d2508a.csv", {"LJ", "BJ", "MSOR", "DO"}},
                        Case{"d2558.csv", {"LJ", "BJ", "MSOR", "DO"}}, Case{"levkod25.csv", {"LEVKOD"}},
                        Case{"feor11.csv", {"FEOR"}}, Case{"strend25.csv", {"FIELD_NAME"}},
                        Case{"steset25.csv", {"FIELD_NAME"}}}) {
    CsvFile f = load(c.file);
    std::set<std::string> seen;
    for (const CsvRow& r : f.rows) {
      std::string k;
      for (const char* col : c.key) k += f.cell(r, col) + "|";
      EXPECT_TRUE(seen.insert(k).second) << c.file << ":" << r.line << ": key " << k << " twice";
    }
  }
  // Collection field names (sheet + block + row + column) fit a field name.
  for (const char* file : {"d2508m.csv", "d2508a.csv"}) {
    CsvFile f = load(file);
    for (const CsvRow& r : f.rows)
      EXPECT_LE((f.cell(r, "LJ") + f.cell(r, "BJ") + f.cell(r, "MSOR") + f.cell(r, "DO")).size(), 10u);
  }
  // The employee form's groups come in the order the return reads them.
  CsvFile m = load("d2508m.csv");
  const std::vector<std::string> order = {"07", "08", "09", "0901", "0902", "10", "11", "12"};
  std::size_t at = 0;
  for (const CsvRow& r : m.rows) {
    while (at < order.size() && order[at] != m.cell(r, "LAP")) ++at;
    ASSERT_LT(at, order.size()) << "d2508m.csv:" << r.line << ": group out of order";
  }
}

TEST(InstallData, DeductionCodesHaveTheCodesWithFixedMeaning) {
  CsvFile l = load("levkod25.csv");
  std::map<std::string, std::string> byc;
  for (const CsvRow& r : l.rows) byc[l.cell(r, "LEVKOD")] = l.cell(r, "LEVNEV");
  for (const char* c : {" 1", " 2", " 3", " 4", " 5", " 6", " 8", "10"}) EXPECT_TRUE(byc.count(c)) << "'" << c << "'";
  int posta = 0;
  for (auto& [code, name] : byc) posta += xbase::upper(name).rfind("POSTA", 0) == 0;
  EXPECT_EQ(posta, 1);
  EXPECT_EQ(xbase::upper(byc["10"]).rfind("ÉRDEKKÉPV.TAGDÍJ KONTÍR"_852, 0), 0u);
  EXPECT_EQ(load("kvszut25.csv").rows.size(), 17u);
}

// A giro account "XXXXXXXX-XXXXXXXX": each block of eight digits weighted
// 9, 7, 3, 1 repeating sums to a multiple of ten.
bool giro_account_ok(const std::string& s) {
  if (s.size() != 17 || s[8] != '-') return false;
  for (std::size_t from : {std::size_t{0}, std::size_t{9}}) {
    int sum = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      char c = s[from + i];
      if (c < '0' || c > '9') return false;
      sum += (c - '0') * std::array<int, 4>{9, 7, 3, 1}[i % 4];
    }
    if (sum % 10 != 0) return false;
  }
  return true;
}

TEST(InstallData, GiroAccountCheckTellsTyposApart) {
  struct Case {
    const char* account;
    bool valid;
  } cases[] = {{"10032000-06056353", true},  {"10032000-06056354", false}, {"10032000-60056353", false},
               {"1003200006056353", false},  {"10032001-06056353", false}, {"10032000-0605635a", false}};
  for (const Case& c : cases) EXPECT_EQ(giro_account_ok(c.account), c.valid) << c.account;
}

TEST(InstallData, TaxKindsOfTheFormsAreInTheTransferTable) {
  CsvFile k = load("kvszut25.csv");
  std::set<std::string> kinds;
  for (const CsvRow& r : k.rows) {
    std::string anem = trim(k.cell(r, "ANEM")), name = trim(k.cell(r, "KVSZNEV")), account = trim(k.cell(r, "KVSZAM"));
    SCOPED_TRACE("kvszut25.csv:" + std::to_string(r.line));
    if (anem.empty()) {
      // A spare record: an account or a name without a tax kind would be
      // transferred to nobody knows where.
      EXPECT_TRUE(name.empty() && account.empty());
      continue;
    }
    EXPECT_EQ(anem.size(), 3u);
    EXPECT_TRUE(kinds.insert(anem).second) << "tax kind " << anem << " twice";
    EXPECT_FALSE(name.empty());
    if (!account.empty()) {
      EXPECT_TRUE(giro_account_ok(account)) << account;
    }
  }
  // The kinds the posting treats by their code.
  for (const char* fixed : {"103", "182", "239", "288"}) EXPECT_TRUE(kinds.count(fixed)) << fixed;
  for (const char* file : {"d2508a.csv", "d2558.csv"}) {
    CsvFile f = load(file);
    for (const CsvRow& r : f.rows) {
      std::string anem = trim(f.cell(r, "ANEM"));
      if (!anem.empty()) {
        EXPECT_TRUE(kinds.count(anem)) << file << ":" << r.line << ": tax kind " << anem << " not in kvszut25";
      }
    }
  }
}

// Easter Sunday by the Gregorian computus.
std::int32_t easter(int y) {
  int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  int h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  int m = (a + 11 * h + 22 * l) / 451;
  return xbase::make_date(y, (h + l - 7 * m + 114) / 31, (h + l - 7 * m + 114) % 31 + 1);
}

TEST(InstallData, CalendarCountsFollowFromItsDaysAndTheStatutoryHolidays) {
  std::set<std::int32_t> holidays;
  for (auto [m, d] : std::vector<std::pair<int, int>>{{1, 1}, {3, 15}, {5, 1}, {8, 20}, {10, 23}, {11, 1}, {12, 25}, {12, 26}})
    holidays.insert(xbase::make_date(2025, m, d));
  std::int32_t e = easter(2025);
  ASSERT_EQ(xbase::dtos(e), "20250420");
  for (int off : {-2, 0, 1, 49, 50}) holidays.insert(e + off);  // Good Friday .. Whit Monday

  CsvFile c = load("naptar25.csv");
  ASSERT_EQ(c.rows.size(), 12u);
  int rest_weekdays = 0, working_weekends = 0;
  for (int m = 1; m <= 12; ++m) {
    const CsvRow& r = c.rows[static_cast<std::size_t>(m - 1)];
    SCOPED_TRACE("month " + std::to_string(m));
    int days = (m == 12 ? xbase::make_date(2026, 1, 1) : xbase::make_date(2025, m + 1, 1)) - xbase::make_date(2025, m, 1);
    EXPECT_EQ(std::stoi(c.cell(r, "OSSZNAP")), days);
    int working = 0, paid = 0;
    for (int d = 1; d <= 31; ++d) {
      std::string col = std::string("N") + (d < 10 ? "0" : "") + std::to_string(d);
      std::string k = c.cell(r, col);
      if (d > days) {
        EXPECT_TRUE(trim(k).empty()) << col;
        continue;
      }
      std::int32_t date = xbase::make_date(2025, m, d);
      bool weekend = xbase::dow(date) == 1 || xbase::dow(date) == 7;
      if (holidays.count(date)) {
        EXPECT_EQ(k, weekend ? "G" : "F") << col;
      } else {
        ASSERT_TRUE(k == "L" || k == "P") << col << " '" << k << "'";
        if (xbase::dow(date) == 1) {
          EXPECT_EQ(k, "P") << col << ": a Sunday to be worked";
        }
        rest_weekdays += !weekend && k == "P";
        working_weekends += weekend && k == "L";
      }
      working += k == "L" || k == "F";
      paid += k == "F";
    }
    EXPECT_EQ(std::stoi(c.cell(r, "HAVINAP")), working);
    EXPECT_EQ(std::stoi(c.cell(r, "FIZUNN")), paid);
  }
  // Every bridging rest day is worked off on a Saturday.
  EXPECT_EQ(rest_weekdays, working_weekends);
  EXPECT_EQ(rest_weekdays, 3);
}

}  // namespace
