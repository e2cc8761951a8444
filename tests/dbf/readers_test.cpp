// Independent readers agree with us: Debian's python3-dbf and the Perl
// XBase module read our tables, memos and NTX index (the Perl module seeks
// through it), and we read the tables they write.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include "dbf/table.h"
#include "dbf_fixture.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/strings.h"

using namespace dbf;
using namespace dbf_test;
using xbase::Value;

namespace {

// status holds the exit code, or -1 when popen failed or the command did not exit normally.
struct Output {
  std::string out;
  int status = -1;
};

// Runs cmd through the shell with stderr joined to stdout, and reads until the pipe closes.
Output run(const std::string& cmd) {
  Output r;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// A tool counts as present when the probe command exits with 0.
bool have(const std::string& probe) { return run(probe).status == 0; }

// One record of the shared test table; its fields follow the order of the columns in write_ours.
struct Row {
  const char* id;
  const char* nev;  // UTF-8
  double ber;
  int y, m, d;  // 0: empty date
  bool aktiv;
  const char* megj;
  bool deleted;
};

// Spans three memo blocks.
const std::string kLongMemo = std::string(1100, 'x') + "vége";

// The rows are not in key order, so the index has to sort them, and the third row is deleted.
const Row kRows[] = {
    {"000000000003", "Őrző Ödön", -12.5, 2025, 3, 1, true, "első sor\r\nmásodik sor", false},
    {"000000000001", "Árvíztűrő Tükörfúrógép", 1234567.25, 1999, 12, 31, false, kLongMemo.c_str(), false},
    {"000000000002", "Kiss Éva", 0, 0, 0, 0, true, "törölt", true},
};

class ReadersTest : public ScratchDir {
 protected:
  // Names and memos are converted from UTF-8 to code page 852 before they are stored. The index on
  // SZEMSZAM is created last, once all three records are written, the deleted one included.
  void write_ours() {
    std::string err;
    ASSERT_EQ(Table::create(at("sajat"), {{"SZEMSZAM", 'C', 12, 0, 0}, {"NEV", 'C', 25, 0, 0},
                                          {"BER", 'N', 12, 2, 0}, {"BELEP", 'D', 8, 0, 0}, {"AKTIV", 'L', 1, 0, 0},
                                          {"MEGJ", 'M', 10, 0, 0}},
                            &err),
              Status::kOk);
    auto t = open_table(at("sajat"));
    for (const Row& r : kRows) {
      ASSERT_EQ(t->append_blank(), Status::kOk);
      ASSERT_EQ(t->put(0, Value::text(r.id)), Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(1, Value::text(xbase::utf8_to_cp852(r.nev))), Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(2, Value::number(r.ber, 2)), Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(3, Value::day(r.y ? xbase::make_date(r.y, r.m, r.d) : 0)), Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(4, Value::logical(r.aktiv)), Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(5, Value::text(xbase::utf8_to_cp852(r.megj))), Status::kOk) << t->last_error();
      if (r.deleted) {
        ASSERT_EQ(t->delete_record(), Status::kOk) << t->last_error();
      }
      ASSERT_EQ(t->flush(), Status::kOk);
    }
    ASSERT_EQ(t->create_index(at("sajat"), "SZEMSZAM", "", false, {}, &err), Status::kOk) << err;
  }
};

TEST_F(ReadersTest, PythonDbfReadsOurTable) {
  // The test is skipped when the module is missing; python3 is called by absolute path.
  if (!have("/usr/bin/python3 -c 'import dbf'")) GTEST_SKIP() << "python3-dbf is not installed";
  write_ours();
  // The script prints the codepage and the record count, then each record's deleted flag and
  // fields joined by |.
  spit(at("read.py"),
       "import dbf, sys\n"
       "t = dbf.Table(sys.argv[1])\n"
       "t.open()\n"
       "print(str(t.codepage).split()[0], len(t))\n"
       "for r in t:\n"
       "    print('|'.join([str(dbf.is_deleted(r)), r.szemszam, r.nev.rstrip(), '%.2f' % r.ber,\n"
       "                    str(r.belep), str(r.aktiv), r.megj]))\n");
  Output r = run("/usr/bin/python3 " + at("read.py") + " " + at("sajat.dbf"));
  ASSERT_EQ(r.status, 0) << r.out;
  // The Python module decodes cp852 itself, so the expected text is UTF-8, and the empty date
  // reads as None.
  EXPECT_EQ(r.out,
            "cp852 3\n"
            "False|000000000003|Őrző Ödön|-12.50|2025-03-01|True|első sor\r\nmásodik sor\n"
            "False|000000000001|Árvíztűrő Tükörfúrógép|1234567.25|1999-12-31|False|" + kLongMemo + "\n"
            "True|000000000002|Kiss Éva|0.00|None|True|törölt\n");
}

TEST_F(ReadersTest, PerlXbaseReadsOurTableAndSeeksThroughOurIndex) {
  if (!have("perl -MXBase -e 1")) GTEST_SKIP() << "libdbd-xbase-perl is not installed";
  write_ours();
  spit(at("read.pl"),
       "use XBase;\n"
       "my $t = XBase->new($ARGV[0]) or die XBase->errstr;\n"
       "for my $i (0 .. $t->last_record) {\n"
       "  my @v = $t->get_record($i, qw(SZEMSZAM NEV BER BELEP AKTIV MEGJ));\n"
       "  $v[2] =~ s/ +$//;\n"
       "  print join('|', map { defined $_ ? $_ : 'undef' } @v), \"\\n\";\n"
       "}\n"
       "my $c = $t->prepare_select_with_index($ARGV[1], qw(SZEMSZAM BER)) or die $t->errstr;\n"
       "for my $k ('000000000003', '000000000001') {\n"
       "  $c->find_eq($k);\n"
       "  print 'seek ', join('|', $c->fetch), \"\\n\";\n"
       "}\n"
       "$c = $t->prepare_select_with_index($ARGV[1], qw(SZEMSZAM));\n"
       "my @order; while (my @r = $c->fetch) { push @order, $r[0] } print join(',', @order), \"\\n\";\n");
  // The Perl module returns raw bytes, so text is compared in cp852. Each record starts with its
  // deleted flag as 0 or 1. BER is trimmed in the script, dates come as eight digits, logicals as
  // 1 or 0, and the empty date as undef.
  Output r = run("perl " + at("read.pl") + " " + at("sajat.dbf") + " " + at("sajat.ntx"));
  ASSERT_EQ(r.status, 0) << r.out;
  std::string nev1 = xbase::utf8_to_cp852("Őrző Ödön"), nev2 = xbase::utf8_to_cp852("Árvíztűrő Tükörfúrógép"),
              nev3 = xbase::utf8_to_cp852("Kiss Éva");
  EXPECT_EQ(r.out, "0|000000000003|" + nev1 + "|-12.5|20250301|1|" + xbase::utf8_to_cp852("első sor\r\nmásodik sor") +
                       "\n"
                       "0|000000000001|" + nev2 + "|1234567.25|19991231|0|" + xbase::utf8_to_cp852(kLongMemo) + "\n"
                       "1|000000000002|" + nev3 + "|0|undef|1|" + xbase::utf8_to_cp852("törölt") +
                       "\n"
                       "seek 000000000003|-12.5\n"
                       "seek 000000000001|1234567.25\n"
                       // The module's index walk passes over deleted records.
                       "000000000001,000000000003\n");

  // A deeper tree: 3,000 keys appended in scrambled order, then seeks.
  std::string err;
  // KOD is K followed by seven digits of (i*7919) mod 3000. 7919 and 3000 share no factor, so each
  // value from 0 to 2999 appears exactly once: the keys are distinct and arrive scrambled.
  ASSERT_EQ(Table::create(at("sok"), {{"KOD", 'C', 8, 0, 0}, {"SORSZ", 'N', 6, 0, 0}}, &err), Status::kOk);
  auto t = open_table(at("sok"));
  ASSERT_EQ(t->create_index(at("sok"), "KOD", "", false, {}, &err), Status::kOk) << err;
  for (int i = 0; i < 3000; ++i) {
    char kod[16];
    std::snprintf(kod, sizeof kod, "K%07d", (i * 7919) % 3000);
    ASSERT_EQ(t->append_blank(), Status::kOk) << t->last_error();
    ASSERT_EQ(t->put(0, Value::text(kod)), Status::kOk) << t->last_error();
    // There is no flush in this loop; the test relies on t.reset() below to write what is still
    // pending.
    ASSERT_EQ(t->put(1, Value::number(i + 1)), Status::kOk) << t->last_error();
  }
  t.reset();
  spit(at("seek.pl"),
       "use XBase;\n"
       "my $t = XBase->new($ARGV[0]) or die XBase->errstr;\n"
       "my $c = $t->prepare_select_with_index($ARGV[1], qw(KOD SORSZ)) or die $t->errstr;\n"
       "for my $k (qw(K0000000 K0001234 K0002999)) { $c->find_eq($k); print join('|', $c->fetch), \"\\n\"; }\n"
       "$c = $t->prepare_select_with_index($ARGV[1], qw(KOD));\n"
       "my ($n, $prev, $sorted) = (0, '', 1);\n"
       "while (my @r = $c->fetch) { $n++; $sorted = 0 if $r[0] le $prev; $prev = $r[0]; }\n"
       "print \"$n $sorted\\n\";\n");
  // The script seeks three keys, then walks the whole index and prints the count and whether every
  // key was greater than the one before it.
  r = run("perl " + at("seek.pl") + " " + at("sok.dbf") + " " + at("sok.ntx"));
  ASSERT_EQ(r.status, 0) << r.out;
  // Record i+1 holds (i * 7919) mod 3000: 1234 for i = 1886, 2999 for i = 1321.
  EXPECT_EQ(r.out, "K0000000|1\nK0001234|1887\nK0002999|1322\n3000 1\n");
}

TEST_F(ReadersTest, WeReadTablesTheyWrite) {
  bool py = have("/usr/bin/python3 -c 'import dbf'"), pl = have("perl -MXBase -e 1");
  if (!py && !pl) GTEST_SKIP() << "no independent writer installed";
  std::string long_memo;
  // A long memo of multi-byte text, so memo blocks and the code page conversion are both
  // exercised.
  for (int i = 0; i < 60; ++i) long_memo += "hosszú memó ";
  if (py) {
    spit(at("write.py"),
         "import dbf, datetime, sys\n"
         "t = dbf.Table(sys.argv[1], 'NEV C(20); BER N(10,2); BELEP D; AKTIV L; MEGJ M', dbf_type='db3',"
         " codepage='cp852')\n"
         "t.open(dbf.READ_WRITE)\n"
         "t.append(('Árvíztűrő', -12.5, datetime.date(2025,3,1), True, sys.argv[2]))\n"
         "t.append(('Béla', 7, None, False, ''))\n"
         "dbf.delete(t[1])\n"
         "t.close()\n");
    // The memo is passed inside single quotes, which it does not contain itself.
    Output r = run("/usr/bin/python3 " + at("write.py") + " " + at("py.dbf") + " '" + long_memo + "'");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  if (pl) {
    spit(at("write.pl"),
         "use XBase;\n"
         "my $t = XBase->create(name => $ARGV[0], field_names => [qw(NEV BER BELEP AKTIV MEGJ)],\n"
         "  field_types => [qw(C N D L M)], field_lengths => [20, 10, 8, 1, 10], field_decimals => [0, 2, 0, 0, 0],\n"
         "  version => 3) or die XBase->errstr;\n"
         "$t->set_record(0, $ARGV[1], -12.5, '20250301', 1, $ARGV[2]) or die $t->errstr;\n"
         "$t->set_record(1, 'B' . chr(0x82) . 'la', 7, '', 0, '') or die $t->errstr;\n"
         "$t->delete_record(1);\n"
         "$t->close;\n");
    // Perl gets the first name as cp852 bytes. Its second name is written as raw bytes that must
    // read back as cp852 Béla.
    Output r = run("perl " + at("write.pl") + " " + at("pl.dbf") + " $(printf '" +
                xbase::utf8_to_cp852("Árvíztűrő") + "') '" + xbase::utf8_to_cp852(long_memo) + "'");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // Each file that was written gets the same checks: record 1 is live with every field, record 2
  // is deleted with an empty date and memo, and an append then shows the file accepts our writes.
  for (const char* name : {"py", "pl"}) {
    // name[1] tells py from pl, so a file whose writer is missing is skipped.
    if ((name[1] == 'y' && !py) || (name[1] == 'l' && !pl)) continue;
    auto t = open_table(at(name));
    ASSERT_TRUE(t) << name;
    ASSERT_EQ(t->reccount(), 2u) << name;
    Value v;
    ASSERT_EQ(t->go_to(1), Status::kOk) << t->last_error();
    EXPECT_FALSE(t->deleted());
    ASSERT_EQ(t->get(0, v), Status::kOk) << t->last_error();
    EXPECT_EQ(std::string(xbase::rtrim(v.str)), xbase::utf8_to_cp852("Árvíztűrő")) << name;
    ASSERT_EQ(t->get(1, v), Status::kOk) << t->last_error();
    EXPECT_DOUBLE_EQ(v.num, -12.5) << name;
    ASSERT_EQ(t->get(2, v), Status::kOk) << t->last_error();
    EXPECT_EQ(v.date, xbase::make_date(2025, 3, 1)) << name;
    ASSERT_EQ(t->get(3, v), Status::kOk) << t->last_error();
    EXPECT_TRUE(v.log) << name;
    ASSERT_EQ(t->get(4, v), Status::kOk) << t->last_error();
    EXPECT_EQ(v.str, xbase::utf8_to_cp852(long_memo)) << name;
    ASSERT_EQ(t->go_to(2), Status::kOk) << t->last_error();
    EXPECT_TRUE(t->deleted()) << name;
    ASSERT_EQ(t->get(0, v), Status::kOk) << t->last_error();
    EXPECT_EQ(std::string(xbase::rtrim(v.str)), xbase::utf8_to_cp852("Béla")) << name;
    ASSERT_EQ(t->get(2, v), Status::kOk) << t->last_error();
    EXPECT_EQ(v.date, 0) << name;
    ASSERT_EQ(t->get(4, v), Status::kOk) << t->last_error();
    EXPECT_EQ(v.str, "") << name;
    // And we can write to what they made.
    ASSERT_EQ(t->append_blank(), Status::kOk);
    ASSERT_EQ(t->put(4, Value::text("tőlünk")), Status::kOk) << t->last_error();
    ASSERT_EQ(t->flush(), Status::kOk);
  }
}

}  // namespace
