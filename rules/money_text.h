#pragma once
// Display texts of game money (a signed 64-bit amount everywhere in the client).

#include <string>

// The magnitude of the amount with its digits grouped by three: -1234567 gives "1,234,567".
// The flag is accepted for the callers' sake and plays no part.
std::string toStringWithComma(long long amount, bool flag = false);

// The short chip label of the tables: positive amounts of 1000 or more are shown in whole
// thousands with a "K" (1999 gives "1K"); anything else is shown as toStringWithComma shows it,
// so a negative amount loses its sign (-5000 gives "5,000"). With the dollar flag the label
// starts with "$ ".
std::string toChipString(long long amount, bool dollar = false);

// The full money text: sign, grouped digits and, with the won flag, the won word "원".
// Writes into *out (replacing its content); a null out is ignored. The number is unused.
void toMoneyString(long long amount, std::string* out, bool won, int number = 0);
