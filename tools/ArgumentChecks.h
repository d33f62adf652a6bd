#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <limits>

// Checks of argument values that several twrtool commands share. A failed
// check is a wrong argument: CLI11 reports it as "--option: <reason>".

// A whole decimal number of at least `least`, handed to the option as its
// plain decimal text. Refuses what CLI11 would otherwise also read (octal
// "010", hexadecimal "0x10") and numbers beyond 64 bits. Use it with
// Option::transform, so that the plain text is what the option converts.
CLI::Validator WholeNumber(std::int64_t least = std::numeric_limits<std::int64_t>::min());
