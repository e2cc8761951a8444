// berctl dbf info|dump|index|seek|pack|check: the administrator's look inside a
// data directory. Every command but pack opens the table shared, so they
// are safe while the program runs; pack needs the table to itself.
#include <dirent.h>

#include <iostream>
#include <sstream>

#include "dbf/check.h"
#include "dbf/names.h"
#include "dbf/table.h"
#include "tools/command.h"
#include "xbase/date.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace {

using dbf::Status;

int fail(const std::string& what) {
  std::cerr << "berctl dbf: " << tools::to_terminal(what) << "\n";
  return 2;
}

std::unique_ptr<dbf::Table> open_table(const std::string& file, bool shared, bool read_only, std::string* error) {
  Status s;
  auto t = dbf::Table::open(tools::from_terminal(file), dbf::OpenOptions{shared, read_only}, &s, error);
  if (!t && s == Status::kLocked) *error += " (try again when it is free)";
  return t;
}

bool opendir_ok(const std::string& p) {
  DIR* d = opendir(p.c_str());
  if (!d) return false;
  closedir(d);
  return true;
}

// Text of a field for people: trimmed text, the number as stored, dates
// yyyymmdd, logicals T/F, memo text.
std::string shown(dbf::Table& t, int i) {
  const dbf::Field& f = t.fields()[static_cast<std::size_t>(i)];
  if (f.type == 'M') {
    xbase::Value v;
    if (t.get(i, v) != Status::kOk) return "<" + t.last_error() + ">";
    return v.str;
  }
  std::string_view raw = t.raw_record().substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len));
  if (f.type == 'C') return std::string(xbase::rtrim(raw));
  if (f.type == 'L') return raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y' ? "T" : (raw[0] == ' ' ? "" : "F");
  return std::string(xbase::alltrim(raw));
}

std::string csv(const std::string& cp852) {
  std::string s = tools::to_terminal(cp852);
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

std::vector<std::string> split_list(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ','))
    if (!xbase::alltrim(item).empty()) out.push_back(std::string(xbase::alltrim(item)));
  return out;
}

// The NTX files beside the table whose key reads this table's fields.
std::vector<std::string> indexes_beside(dbf::Table& t) {
  std::string dir = t.path().substr(0, t.path().rfind('/') == std::string::npos ? 0 : t.path().rfind('/'));
  std::vector<std::string> out;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > 4 && xbase::lower(n.substr(n.size() - 4)) == ".ntx") out.push_back(dir.empty() ? n : dir + "/" + n);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

int run_info(const std::string& file) {
  std::string err;
  auto t = open_table(file, true, true, &err);
  if (!t) return fail(err);
  dbf::Header h = t->header();
  std::cout << "table:        " << tools::to_terminal(t->path()) << "\n"
            << "records:      " << t->reccount() << "\n"
            << "last update:  " << h.year << "." << (h.month < 10 ? "0" : "") << h.month << "."
            << (h.day < 10 ? "0" : "") << h.day << "\n"
            << "header bytes: " << h.header_size << "\n"
            << "record bytes: " << h.record_size << "\n"
            << "fields:       " << t->field_count() << "\n";
  for (const dbf::Field& f : t->fields())
    std::cout << "  " << f.name << std::string(12 - f.name.size(), ' ') << f.type << " " << f.len
              << (f.type == 'N' ? "," + std::to_string(f.dec) : "") << "\n";
  for (const std::string& n : indexes_beside(*t)) {
    std::string ierr;
    if (t->open_index(n, &ierr) != Status::kOk) continue;  // another table's index
    int i = t->index_count() - 1;
    const dbf::NtxMeta& m = t->index(i)->meta();
    std::cout << "index:        " << tools::to_terminal(n) << "  key " << tools::to_terminal(m.key_expr);
    if (!m.for_expr.empty()) std::cout << "  for " << tools::to_terminal(m.for_expr);
    if (m.unique) std::cout << "  unique";
    std::cout << "\n";
  }
  return 0;
}

int run_dump(const std::string& file, const std::string& index, const std::string& fields) {
  std::string err;
  auto t = open_table(file, true, true, &err);
  if (!t) return fail(err);
  if (!index.empty() && t->open_index(tools::from_terminal(index), &err) != Status::kOk) return fail(err);
  std::vector<int> cols;
  if (fields.empty()) {
    for (int i = 0; i < t->field_count(); ++i) cols.push_back(i);
  } else {
    for (const std::string& n : split_list(tools::from_terminal(fields))) {
      int i = t->field_index(n);
      if (i < 0) return fail(t->path() + ": no field " + n);
      cols.push_back(i);
    }
  }
  std::cout << "RECNO";
  for (int i : cols) std::cout << "," << t->fields()[static_cast<std::size_t>(i)].name;
  std::cout << ",DELETED\r\n";
  for (Status s = t->go_top(); !t->eof(); s = t->skip()) {
    if (s != Status::kOk) return fail(t->last_error());
    std::cout << t->recno();
    for (int i : cols) std::cout << "," << csv(shown(*t, i));
    std::cout << "," << (t->deleted() ? "T" : "F") << "\r\n";
  }
  return 0;
}

int run_index(const std::string& file, const std::string& ntx, const std::string& key, const std::string& cond,
              bool unique) {
  std::string err;
  auto t = open_table(file, true, false, &err);
  if (!t) return fail(err);
  std::uint64_t last = 0;
  Status s = t->create_index(
      tools::from_terminal(ntx), tools::from_terminal(key), tools::from_terminal(cond), unique,
      [&](std::uint64_t done, std::uint64_t total) {
        if (done - last >= 10000 || done == total) {
          std::cerr << "\r" << done << " / " << total << std::flush;
          last = done;
        }
      },
      &err);
  std::cerr << "\n";
  if (s != Status::kOk) return fail(err);
  std::string verr;
  if (!t->index(t->index_count() - 1)->verify(&verr)) return fail(verr);
  std::cout << "indexed " << t->reccount() << " records into " << tools::to_terminal(t->index(t->index_count() - 1)->path())
            << "\n";
  return 0;
}

int run_seek(const std::string& file, const std::string& ntx, const std::string& key_text) {
  std::string err;
  auto t = open_table(file, true, true, &err);
  if (!t) return fail(err);
  if (t->open_index(tools::from_terminal(ntx), &err) != Status::kOk) return fail(err);
  // The key as the index's type: its value on a blank record tells.
  std::string key = tools::from_terminal(key_text);
  const dbf::NtxMeta& m = t->index(0)->meta();
  xbase::Value v = xbase::Value::text(key);
  std::unique_ptr<xbase::Expression> e = t->compile(m.key_expr, &err);
  if (e) {
    if (t->go_to(0) != Status::kOk) return fail(t->last_error());
    try {
      const xbase::Value& probe = e->eval();
      if (probe.type == xbase::Type::Num) v = xbase::val(key);
      if (probe.type == xbase::Type::Date) v = xbase::Value::day(xbase::stod(key));
      if (probe.type == xbase::Type::Logical) v = xbase::Value::logical(!key.empty() && (key[0] == 'T' || key[0] == 't'));
    } catch (const xbase::Error&) {
    }
  }
  if (t->seek(v, false) != Status::kOk) return fail(t->last_error());
  if (!t->found()) {
    std::cout << "not found\n";
    return 1;
  }
  std::cout << "record " << t->recno() << (t->deleted() ? " (deleted)" : "") << "\n";
  for (int i = 0; i < t->field_count(); ++i)
    std::cout << "  " << t->fields()[static_cast<std::size_t>(i)].name << " = " << tools::to_terminal(shown(*t, i)) << "\n";
  return 0;
}

int run_pack(const std::string& file, const std::vector<std::string>& indexes) {
  std::string err;
  auto t = open_table(file, false, false, &err);
  if (!t) return fail(err);
  for (const std::string& n : indexes)
    if (t->open_index(tools::from_terminal(n), &err) != Status::kOk) return fail(err);
  std::uint32_t before = t->reccount();
  if (t->pack() != Status::kOk) return fail(t->last_error());
  std::cout << "packed " << tools::to_terminal(t->path()) << ": " << t->reccount() << " records kept, "
            << before - t->reccount() << " removed";
  if (!indexes.empty()) std::cout << ", " << indexes.size() << " index(es) rebuilt";
  std::cout << "\n";
  if (indexes.empty())
    std::cout << "note: the table's indexes are rebuilt when they are next opened (or now with --index)\n";
  return 0;
}

// Every table and index of the directories (the working directory when none
// is named), or the tables named; nothing is changed.
int run_check(const std::vector<std::string>& paths) {
  std::vector<dbf::CheckFinding> report;
  for (const std::string& given : paths.empty() ? std::vector<std::string>{"."} : paths) {
    const std::string p = tools::from_terminal(given);
    std::vector<dbf::CheckFinding> part;
    if (opendir_ok(p)) {
      part = dbf::check_directory(p);
    } else {
      std::string t = dbf::find_existing(dbf::with_extension(p, ".dbf"));
      if (t.empty()) return fail(p + ": no such table or directory");
      part = dbf::check_table(t, {});
    }
    report.insert(report.end(), part.begin(), part.end());
  }
  int errors = 0, warnings = 0;
  std::cout << "file,result,detail\n";
  for (const dbf::CheckFinding& f : report) {
    std::cout << csv(f.file) << "," << dbf::check_level_name(f.level) << "," << csv(f.detail) << "\n";
    errors += f.level == dbf::CheckFinding::Level::kError;
    warnings += f.level == dbf::CheckFinding::Level::kWarning;
  }
  std::cerr << "berctl dbf check: " << report.size() << " file(s), " << errors << " with errors, " << warnings
            << " warning(s)\n";
  return errors > 0 ? 1 : 0;
}

tools::Registrar reg([](CLI::App& app) {
  auto* dbf = app.add_subcommand("dbf", "Look inside DBF tables and NTX indexes");
  dbf->require_subcommand(1);

  static std::string file, ntx, key, cond, fields;
  static bool unique = false;
  static std::vector<std::string> pack_indexes;

  auto* info = dbf->add_subcommand("info", "Structure, record count and indexes of a table");
  info->add_option("file", file, "the table (.dbf)")->required();
  info->callback([] { tools::exit_status = run_info(file); });

  auto* dump = dbf->add_subcommand("dump", "The records as CSV in UTF-8");
  dump->add_option("file", file, "the table (.dbf)")->required();
  dump->add_option("--index", ntx, "walk in the order of this index");
  dump->add_option("--fields", fields, "only these fields, e.g. SZEMSZAM,NEV");
  dump->callback([] { tools::exit_status = run_dump(file, ntx, fields); });

  auto* index = dbf->add_subcommand("index", "Build an NTX index on a key expression");
  index->add_option("file", file, "the table (.dbf)")->required();
  index->add_option("ntx", ntx, "the index file (.ntx)")->required();
  index->add_option("key", key, "the key expression, e.g. 'SZEMSZAM+HONAP'")->required();
  index->add_option("--for", cond, "only records meeting this condition");
  index->add_flag("--unique", unique, "keep only the first record of each key");
  index->callback([] { tools::exit_status = run_index(file, ntx, key, cond, unique); });

  auto* seek = dbf->add_subcommand("seek", "Find a key through an index");
  seek->add_option("file", file, "the table (.dbf)")->required();
  seek->add_option("ntx", ntx, "the index file (.ntx)")->required();
  seek->add_option("key", key, "the key (a prefix of a text key is enough)")->required();
  seek->callback([] { tools::exit_status = run_seek(file, ntx, key); });

  auto* pack = dbf->add_subcommand("pack", "Remove deleted records (needs the table to itself)");
  pack->add_option("file", file, "the table (.dbf)")->required();
  pack->add_option("--index", pack_indexes, "an index of the table to rebuild afterwards (repeatable)");
  pack->callback([] { tools::exit_status = run_pack(file, pack_indexes); });

  static std::vector<std::string> check_paths;
  auto* check = dbf->add_subcommand(
      "check", "Verify every table and index of a directory (default: the working directory) without changing them");
  check->add_option("path", check_paths, "directories or tables to check");
  check->callback([] { tools::exit_status = run_check(check_paths); });
});

}  // namespace
