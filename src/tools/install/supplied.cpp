#include "tools/install/supplied.h"

#include <cstdio>

#include "store/catalogue.h"
#include "store/create.h"

namespace install {

namespace {
dbf::Field f(const char* name, char type, int len, int dec = 0) {
  dbf::Field x;
  x.name = name;
  x.type = type;
  x.len = len;
  x.dec = dec;
  return x;
}
}  // namespace

std::vector<dbf::Field> prgok_fields() {
  std::vector<dbf::Field> v{f("PRGNEV", 'C', 8)};
  for (int i = 1; i <= kUserColumns; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "U%02d", i);
    v.push_back(f(name, 'C', 1));
  }
  v.push_back(f("UEV", 'C', 2));
  v.push_back(f("UVERZIO", 'C', 8));
  return v;
}

std::vector<dbf::Field> param_fields() {
  return {f("US", 'C', 2),     f("AZON", 'C', 20),  f("NYPORT", 'C', 1), f("NYVEZER", 'C', 1),
          f("SZIN", 'C', 1),   f("KIEMEL", 'C', 1), f("SZINSZ", 'C', 1), f("ANYK", 'C', 1)};
}

// SZ1 is 64 wide: the row list shows 64 characters of the caption.
std::vector<dbf::Field> d08m_fields() {
  return {f("LAP", 'C', 4), f("MSOR", 'C', 4), f("LJ", 'C', 1),   f("BJ", 'C', 1),
          f("DO", 'C', 1),  f("DME", 'C', 4),  f("EAZ", 'C', 6),  f("SZ1", 'C', 64),
          f("ADOZ", 'C', 3), f("KSOR", 'C', 4), f("TBE", 'C', 1)};
}

std::vector<dbf::Field> d08a_fields() {
  return {f("MSOR", 'C', 4),      f("LJ", 'C', 1),        f("BJ", 'C', 1),     f("DO", 'C', 1),
          f("SZ1", 'C', 64),      f("ADOZ", 'C', 3),      f("ANEM", 'C', 3),   f("JEL", 'C', 1),
          f("FKSZAM", 'C', 8),    f("ELLENSZLA", 'C', 8), f("KF", 'C', 1),     f("FELONEV", 'C', 10),
          f("CSOP", 'C', 4)};
}

std::vector<dbf::Field> d58_fields() {
  return {f("LAP", 'C', 4), f("MSOR", 'C', 4),  f("LJ", 'C', 1),   f("BJ", 'C', 1), f("DO", 'C', 1),
          f("DME", 'C', 4), f("SZ1", 'C', 64),  f("ANEM", 'C', 3), f("KF", 'C', 1), f("KOD", 'C', 12)};
}

std::vector<dbf::Field> fkfelad_fields() {
  return {f("DATUM", 'D', 8),   f("SZOVEG", 'C', 40), f("HONAP", 'C', 2),  f("JELL", 'C', 1),
          f("FOKSZAM", 'C', 8), f("ELLENSZLA", 'C', 8), f("KTGNEM", 'C', 8), f("NAPLO", 'C', 1),
          f("BIZSZAM", 'C', 6), f("ERTEK", 'N', 10)};
}

std::vector<dbf::Field> kvszut_fields() {
  return {f("ANEM", 'C', 3),     f("KVSZNEV", 'C', 40), f("KVSZAM", 'C', 24),
          f("EVALL_U", 'N', 12), f("FOGL_U", 'N', 12),  f("K_UTALAS", 'N', 12)};
}

std::vector<dbf::Field> feor_fields() {
  return {f("FEOR", 'C', 4),  f("MUNKAKOR", 'C', 50), f("MUNKAK2", 'C', 50),
          f("FE93", 'C', 4),  f("NEV93", 'C', 50),    f("NEV293", 'C', 50)};
}

std::vector<dbf::Field> mnypoep_fields() { return {f("NYPKOD", 'C', 4), f("NYPNEV", 'C', 88)}; }

std::vector<dbf::Field> catalogue_fields(std::string_view stem) {
  const store::TableDef* t = store::find_table(stem);
  return t ? store::field_list(*t) : std::vector<dbf::Field>{};
}

}  // namespace install
