// Work areas: numbered from 1, each holding at most one open table under an
// alias. One area is current; `alias->field` in expressions reaches the
// table of another area. Relations and "hide deleted records" are set here
// for the tables of the areas.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "dbf/table.h"

namespace dbf {

class WorkAreas final : public AliasResolver {
 public:
  WorkAreas();
  ~WorkAreas() override;
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // The work areas that RECNO(), EOF(), DELETED() ... in expressions refer
  // to: the last one constructed or made current.
  static WorkAreas* active();
  void make_active();

  int current() const { return current_; }
  // Selects area n (1..); 0 selects the lowest free area.
  void select(int n);
  // Selects the area of an alias; false when no open table has it.
  bool select(std::string_view alias);
  int free_area() const;
  // The area of an alias, 0 when none.
  int area_of(std::string_view alias) const;

  Table* table() { return table(current_); }
  Table* table(int area);
  Table* find_alias(std::string_view alias) override;

  // Opens a table in the current area under `alias` (the file's stem when
  // empty), closing what the area held. kLocked: another process holds it.
  Status use(const std::string& path, std::string_view alias, const OpenOptions& opt, std::string* error);
  void close(int area);
  void close() { close(current_); }
  void close_all();

  // SET DELETED: applies to every open table and to those opened later.
  void set_hide_deleted(bool hide);
  bool hide_deleted() const { return hide_deleted_; }

  // SET RELATION: the child area follows every move of the parent area by a
  // seek on `key`.
  Status set_relation(int parent, std::string_view child_alias, std::string_view key, std::string* error);

 private:
  std::map<int, std::unique_ptr<Table>> areas_;
  int current_ = 1;
  bool hide_deleted_ = false;
};

// Adds RECNO(), RECCOUNT(), LASTREC(), EOF(), BOF(), DELETED(), FOUND() and
// SELECT() to the expression functions; they read the active work areas.
void register_table_functions(xbase::Functions& f);

}  // namespace dbf
