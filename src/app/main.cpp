// ber WHERE ATEV: the console program, as the suite's menu starts it.
#include <cstdio>

int main(int argc, char**) {
  // Started without arguments the program ends at once, without a message.
  if (argc < 2) return 0;
  std::fputs("ber: the start-up and the main menu are not built yet; see 'berctl --help'.\n", stderr);
  return 2;
}
