// The program from its command line to the main menu and back out:
// `ber WHERE ATEV`. WHERE is the company selector (three digits, the
// record number in the company register) followed by the two-character
// user code; ATEV names the year directory in network mode.
#pragma once

#include <string>
#include <vector>

namespace app {

// Runs the program; returns the exit code.
int run(const std::vector<std::string>& args);

// The company of `ber WHERE ATEV` made ready for a batch command (berctl)
// run like the program: BER_DRIVE set and the company's year directory as
// working directory. The start's steps that find the suite, the company
// and its directories, the code tables, the statutory and company
// constants, and the tables of the year opened with their indexes
// (shared in network mode; neither migrated nor packed); the employee
// table's area (dolgozo) is selected. No console, usage log or munka.bat.
// HO is today's month. The store's messages go to whatever handler the
// caller installed. False with the reason (code page 852 where it is the
// program's own message) when the company cannot be reached.
bool open_company_for_batch(const std::string& where, const std::string& atev, std::string* error);

// The text munka.bat gets: the suite's menu runs it afterwards to come back
// to this user's payroll menu.
std::string munka_bat_text(const std::string& user);

// Whether the command-line selector is usable: three digits and a user code
// of letters and digits (it goes into a batch file the suite runs).
bool valid_selector(const std::string& where);

// The run's directories as DOS paths, from the company register's network
// drive and the switches (HKOZ, EHKOZ, CKOZOS, PHDRV).
struct Directories {
  std::string hkoz, ehkoz, ckozos, phdrv;
};
Directories company_directories(const std::string& ckozos, const std::string& konyvtar, const std::string& hdrv,
                                bool halozat, bool fej, const std::string& ckozfej, const std::string& atev);

// Installs the data store's ways of showing messages, reading keys and
// ending the program on the run's console.
void connect_store_to_console();

// Gives the F1 help what it asks the layers above: the code lists, the
// table pickers and the record being edited.
void connect_help_to_code_tables();

}  // namespace app
