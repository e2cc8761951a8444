// The run context: printer strings by port and language, company values,
// directories in local and network mode, the selector, the start screen's
// month proposal and the version notice.
#include "app/context.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/crash_marker.h"
#include "app/kezdkep.h"
#include "app/startup.h"
#include "store/create.h"
#include "xbase/codepage.h"
#include "xbase/memvar.h"

namespace {

using namespace xbase::literals;

std::string mv(const char* name) { return xbase::Memvars::global().get(name).str; }

TEST(RunContext, PrinterStringsFollowPortAndLanguage) {
  ASSERT_TRUE(app::set_printer("1", "H"));
  EXPECT_EQ(mv("LPORT"), "lpt1");
  EXPECT_EQ(mv("CONDENSBE"), "\x1b(s16.67H");
  EXPECT_EQ(mv("CONDELITBE"), "\x1b(s20H");
  EXPECT_EQ(mv("DUPLEXKI"), "");
  ASSERT_TRUE(app::set_printer("D", "E"));
  EXPECT_EQ(mv("LPORT"), "D");
  EXPECT_EQ(mv("CONDENSBE"), "\x1bP\x0f");
  EXPECT_EQ(mv("CONDENSKI"), "\x12");
  EXPECT_EQ(mv("DUPLEXKI"), "\x1boS");
  EXPECT_EQ(mv("DUPLEXBE"), "");
  ASSERT_TRUE(app::set_printer("L", ""));
  EXPECT_EQ(mv("DUPLEXBE"), "\x1boV");
  for (const char* bad : {"", " ", "4", "w", "X"}) EXPECT_FALSE(app::set_printer(bad, "H")) << "'" << bad << "'";
}

TEST(RunContext, MasksAndYearValues) {
  app::set_year_values();
  app::set_picture_masks();
  EXPECT_EQ(mv("EV"), "25");
  EXPECT_EQ(mv("EE"), "24");
  EXPECT_EQ(mv("KEV"), "2026");
  EXPECT_EQ(mv("PSZ"), "@KR 9-999999-9999#");
  EXPECT_EQ(mv("PV08"), "@E 99,999,999");
  EXPECT_EQ(mv("PBSZ16"), "@R 99999999-99999999");
}

TEST(RunContext, SocialSecurityNumberIsNormalised) {
  EXPECT_EQ(app::tb_registration("12-345"), "      12345   ");
  EXPECT_EQ(app::tb_registration("1234567"), "    1234567   ");
  EXPECT_EQ(app::tb_registration("123-456-789"), "123456789");
}

TEST(RunContext, CompanyValuesFromTheRegister) {
  const std::string dir = (std::filesystem::temp_directory_path() / "ctxtest").string();
  std::filesystem::create_directories(dir);
  std::string error;
  ASSERT_EQ(store::create_table(dir + "/berceg", &error), dbf::Status::kOk);
  dbf::Status st;
  auto t = dbf::Table::open(dir + "/berceg", dbf::OpenOptions{false, false}, &st, &error);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->append_blank(), dbf::Status::kOk) << t->last_error();
  ASSERT_EQ(t->put(t->field_index("CEGNEV"), xbase::Value::text("Minta Kft.")), dbf::Status::kOk) << t->last_error();
  ASSERT_EQ(t->put(t->field_index("KONYVTAR"), xbase::Value::text("DEMO")), dbf::Status::kOk) << t->last_error();
  ASSERT_EQ(t->put(t->field_index("CCW"), xbase::Value::text("MK")), dbf::Status::kOk) << t->last_error();
  ASSERT_EQ(t->put(t->field_index("ADAZON"), xbase::Value::text("  12345  ")), dbf::Status::kOk) << t->last_error();
  ASSERT_EQ(t->put(t->field_index("FEJ"), xbase::Value::logical(true)), dbf::Status::kOk) << t->last_error();
  app::set_company_values(*t);
  EXPECT_EQ(mv("CN"), "Minta Kft.");
  EXPECT_EQ(mv("CKONYVTAR"), "DEMO");
  EXPECT_EQ(mv("CW"), "MK");
  EXPECT_EQ(mv("CAZON"), "12345");
  EXPECT_EQ(mv("CTEAOR"), "      ");
  EXPECT_TRUE(xbase::Memvars::global().get("CFEJ").log);
  t.reset();
  std::filesystem::remove_all(dir);
}

TEST(Directories, LocalNetworkAndHeadOffice) {
  // Local: the working directory is the year directory.
  app::Directories d = app::company_directories("\\ORVANEK\\BER\\", "DEMO", "", true, false, "", "2025");
  EXPECT_EQ(d.hkoz, "");
  EXPECT_EQ(d.ehkoz, "..\\");
  EXPECT_EQ(d.ckozos, "\\ORVANEK\\BER\\");
  // Network drive named: everything is reached through it. (No log.dbf in
  // the year directory here, so the year is not appended.)
  d = app::company_directories("\\ORVANEK\\BER\\", "DEMO", " H", true, false, "", "2025");
  EXPECT_EQ(d.hkoz, "H:\\ORVANEK\\BER\\DEMO\\");
  EXPECT_EQ(d.ehkoz, "H:\\ORVANEK\\BER\\DEMO\\");
  EXPECT_EQ(d.ckozos, "H:\\ORVANEK\\BER\\");
  EXPECT_EQ(d.phdrv, "H");
  // Network switched off: local whatever the register says.
  d = app::company_directories("\\ORVANEK\\BER\\", "DEMO", "H", false, true, "\\ORVANEK\\BER\\DEMO\\fej\\", "2025");
  EXPECT_EQ(d.hkoz, "");
  EXPECT_EQ(d.ckozos, "\\ORVANEK\\BER\\DEMO\\fej\\");
}

TEST(Selector, ThreeDigitsAndAUserCode) {
  for (const char* good : {"00101", "12301", "001AB"}) EXPECT_TRUE(app::valid_selector(good)) << good;
  for (const char* bad : {"", "001", "0010", "A0101", "001&x", "001 1", "0010102"})
    EXPECT_FALSE(app::valid_selector(bad)) << bad;
  EXPECT_EQ(app::munka_bat_text("01"), " menu BER01");
}

TEST(StartScreen, MonthIsOneToTwelveWithBothDigits) {
  for (const char* good : {"01", "09", "12"}) EXPECT_TRUE(app::valid_month(good)) << good;
  for (const char* bad : {"", "1 ", " 1", "00", "13", "  ", "1"}) EXPECT_FALSE(app::valid_month(bad)) << bad;
}

TEST(StartScreen, UnclosedMonthsAreListedAndTheHighestProposed) {
  const std::string dir = (std::filesystem::temp_directory_path() / "monthtest").string();
  std::filesystem::create_directories(dir);
  std::string error;
  ASSERT_EQ(store::create_table(dir + "/rendsz25", &error), dbf::Status::kOk);
  EXPECT_EQ(app::propose_month(dir + "/rendsz25.dbf").month, "") << "an empty table proposes nothing";
  {
    dbf::Status st;
    auto t = dbf::Table::open(dir + "/rendsz25", dbf::OpenOptions{false, false}, &st, &error);
    ASSERT_TRUE(t);
    const std::pair<const char*, bool> rows[] = {{"02", true}, {"03", false}, {"04", false}, {"03", true}};
    for (const auto& [month, closed] : rows) {
      ASSERT_EQ(t->append_blank(), dbf::Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(t->field_index("HONAP"), xbase::Value::text(month)), dbf::Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(t->field_index("HOZAR"), xbase::Value::logical(closed)), dbf::Status::kOk) << t->last_error();
    }
    ASSERT_EQ(t->commit(), dbf::Status::kOk) << t->last_error();
  }
  const app::MonthProposal p = app::propose_month(dir + "/rendsz25.dbf");
  EXPECT_EQ(p.month, "04");
  EXPECT_EQ(p.unclosed, "03,04,");
  EXPECT_EQ(p.unclosed_count, 2);
  std::filesystem::remove_all(dir);
}

TEST(StartScreen, NewestVersionFromTheHomePage) {
  xbase::Memvars::global().set("MUEV", xbase::Value::text("2025"));
  EXPECT_EQ(app::newest_version("<html><title>Letöltés</title><p>Bér 2025 V03.12&nbsp;(2025.03.01)</p>"), "V03.12");
  EXPECT_EQ(app::newest_version("<title>404 Not Found</title> Bér 2025 V03.12&nbsp;"), "");
  EXPECT_EQ(app::newest_version("<title>x</title> nothing here"), "");
}

TEST(CrashMarker, ARunningInstanceIsToldFromACrashedOne) {
  const auto old = std::filesystem::current_path();
  const std::string dir = (std::filesystem::temp_directory_path() / "markertest").string();
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  EXPECT_EQ(app::crash_marker_state(), app::MarkerState::kAbsent);
  ASSERT_TRUE(app::hold_crash_marker());
  EXPECT_EQ(app::crash_marker_state(), app::MarkerState::kHeldByRunningInstance);
  app::release_crash_marker();  // the run died
  EXPECT_EQ(app::crash_marker_state(), app::MarkerState::kLeftByCrash);
  ASSERT_TRUE(app::hold_crash_marker());
  app::remove_crash_marker();  // a normal end
  EXPECT_EQ(app::crash_marker_state(), app::MarkerState::kAbsent);
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

}  // namespace
