#pragma once
// Calendar rules as a user reads them, in the current language: what the
// timer will do with the rule's numbers ("On the 6th of every month"), not
// the text stored with it, which stays as it was written (older versions
// read it and the timer recognises a rule's kind from it).

#include "main/logic/DateRules.h"

#include <string>

class TextLookup;

// The rule in words. A rule the timer never fires (a separator) reads as
// its stored text.
std::string DescribeRule(const DateRule& rule, const TextLookup& text);

// "1st", "2nd", "3rd", "4th", "11th", "21st": the English ordinal.
std::string EnglishOrdinal(int number);
