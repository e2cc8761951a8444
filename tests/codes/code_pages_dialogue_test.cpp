// The code-table pages inside the record dialogues: a code that exists is
// refused on entry, a record modified keeps its own code.
#include <gtest/gtest.h>

#include "codes/code_pages.h"
#include "screen_fixture.h"
#include "store/dialogue.h"
#include "ui/table_list.h"

using codes_test::T;

namespace {

class CodeDialogue : public codes_test::Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    make(company, "bktgh25.dbf", {{{"BKTGH", T("K01")}, {"BKTGHNEV", T("Raktar")}}});
    codes::register_code_pages();
  }
  // Runs `dialogue` on the cost centres with the keys of `script`.
  void run(const std::string& script, bool (*dialogue)(std::string_view)) {
    keys(script);
    ui::Form::set_insert_mode(false);
    store::areas().close_all();
    store::areas().select(0);
    ASSERT_TRUE(store::NETUSE(company + "/bktgh25", "bktgh", false, 1));
    std::string error;
    ASSERT_EQ(store::current_table()->create_index(company + "/bktgh25.ntx", "BKTGH", "", false, {}, &error),
              dbf::Status::kOk)
        << error;
    ui::select_table(5);
    messages.clear();
    dialogue({});
    EXPECT_TRUE(session->dev.script_done()) << "keys left over";
  }
  std::vector<std::string> codes() {
    std::vector<std::string> out;
    dbf::Table* t = store::areas().find_alias("bktgh");
    EXPECT_TRUE(t);
    if (t)
      for (dbf::Status s = t->go_top(); s == dbf::Status::kOk && !t->eof(); s = t->skip(1))
        out.push_back(std::string(xbase::rtrim(text(*t, "BKTGH"))) + "|" +
                      std::string(xbase::rtrim(text(*t, "BKTGHNEV"))));
    return out;
  }
};

TEST_F(CodeDialogue, AnExistingCodeIsRefusedOnEntry) {
  // "Felvitel", K01 refused, Esc confirmed.
  run("{Enter}K01{Enter}{Esc}{Enter}", store::FELVITEL);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(utf(messages[0]), "Ez már volt. Nem lehet újra felvinni!");
  EXPECT_EQ(codes(), (std::vector<std::string>{"K01|Raktar"}));
  // A new code goes in (" Tovább ", then Esc confirmed on the next record).
  run("{Enter}K02{Enter}Iroda{Enter}{Enter}{Esc}{Enter}", store::FELVITEL);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(codes(), (std::vector<std::string>{"K01|Raktar", "K02|Iroda"}));
}

TEST_F(CodeDialogue, AModifiedRecordKeepsItsOwnCodeSilently) {
  // Found by its code, "Módosítás", the name changed, " Tovább ", "Jó" yes.
  run("{Enter}K01{Enter}{Right}{Right}{Enter}{Enter}{Ctrl+Y}Bolt{Enter}{Enter}{Enter}{Esc}{Esc}", store::KERESES);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(codes(), (std::vector<std::string>{"K01|Bolt"}));
}

}  // namespace
