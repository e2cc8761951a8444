// The personal-number change as the menu runs it: the two numbers typed on
// row 29, "Folytatja:" answered, the records moved and the indexes rebuilt.
#include "store/szcsere.h"

#include "codes/hungord.h"
#include "store/karban.h"
#include "store_fixture.h"
#include "term/headless.h"
#include "ui/session.h"
#include "xbase/functions.h"

namespace {

using namespace store_test;

class Szcsere : public Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    codes::register_functions(xbase::Functions::global());
    xbase::Memvars::global().set("CTBS", xbase::Value::logical(false));
    xbase::Memvars::global().set("PSZ", T("@KR 9-999999-9999#"));
    make(company, "dolgoz25", {{{"NEV", T("Alma")}, {"SZEMSZAM", T("112345678901")}}});
    make(company, "rendsz25", {{{"SZEMSZAM", T("112345678901")}, {"HONAP", T("01")}}});
    for (const char* f : {"eseti25", "bktgh25", "hozott25", "konst25", "log"}) make(company, f);
    for (const char* f : {"naptar25", "jogcim25", "levkod25"}) make(common, f);
    store::KARBAN(false, false, true);
  }
  // Runs the change with `keys` typed and returns SZEMSZAM of the one
  // monthly record afterwards.
  std::string change(const std::string& keys) {
    term::HeadlessBackend device(term::parse_key_script(keys).keys);
    term::Console con(device);
    ui::set_console(&con);
    EXPECT_TRUE(store::SZCSERE());
    ui::set_console(nullptr);
    EXPECT_EQ(store::areas().area_of("dolgozo"), 1) << "everything open again";
    store::areas().close_all();
    auto t = open(company + "/rendsz25.dbf");
    EXPECT_EQ(t->go_to(1), dbf::Status::kOk) << t->last_error();
    return text(*t, "SZEMSZAM");
  }
};

TEST_F(Szcsere, AnsweredYesMovesTheRecords) {
  EXPECT_EQ(change("112345678901{Enter}212345678902{Enter}{Left}{Enter}"), "212345678902");
  EXPECT_TRUE(exists(company + "/rendsz25.ntx"));
}

TEST_F(Szcsere, AnsweredNoChangesNothing) {
  EXPECT_EQ(change("112345678901{Enter}212345678902{Enter}{Enter}"), "112345678901");
}

}  // namespace
