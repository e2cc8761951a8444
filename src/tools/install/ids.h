// Valid identifiers for demo and generated employees. The employee screens
// check these numbers (tax identification number, social security number,
// bank account); generated data must pass those checks, so the numbers are
// built with the same check digits:
//   tax identification number: 8, five digits of days since 1867-01-01,
//     three serial digits, check digit = sum(i * d_i, i = 1..9) mod 11
//     (a remainder of 10 is not allowed);
//   social security number (TAJ): eight digits and a check digit
//     = (3 * odd positions + 7 * even positions) mod 10;
//   bank account: blocks of eight digits whose weighted sum with weights
//     9, 7, 3, 1 repeating is divisible by 10 (the last digit of a block is
//     its check digit);
//   personal number: sex/century digit, birth date YYMMDD, three serial
//     digits and the civil register's check digit (weights 1..10, or 10..1
//     for births from 1997, mod 11, 10 not allowed).
#pragma once

#include <string>

namespace install {

// Tax identification number of a person born on y-m-d; `serial` (0..999)
// tells people of the same birth date apart. The serial is moved on when it
// would give the forbidden check remainder 10.
std::string tax_number(int y, int m, int d, int serial);
// Social security number from an eight-digit base (0..99999999).
std::string taj_number(long base);
// A 16-digit bank account: a 7-digit bank and branch code and a 7-digit
// account serial, each completed by its check digit.
std::string bank_account16(long bank7, long serial7);
// A company tax number (11 digits: 8-digit base with its check digit,
// VAT code, county code).
std::string company_tax_number(long base7, int vat, int county);
// Personal number: first digit 1/2 (men/women born 1900..1999) or 3/4
// (2000..), the birth date, serial 0..999 (moved on past a check of 10).
std::string personal_number(bool woman, int y, int m, int d, int serial);

// The checks themselves, as the entry screens apply them.
bool tax_number_valid(const std::string& s);
bool taj_valid(const std::string& s);
bool bank_account_valid(const std::string& s);  // 16 or 24 digits

}  // namespace install
