#pragma once

#include <nlohmann/json.hpp>

#include <string>

// twrtool's JSON documents are nlohmann::ordered_json values, so members
// keep the order in which a command adds them:
//
//   Json json;
//   json["name"] = "Take 1";
//   json["tracks"] = Json::array({1, 2});
//   PrintJson(json);
using Json = nlohmann::ordered_json;

// The document as twrtool prints it: one member or element per line,
// indented by two blanks, empty objects and arrays as {} and [], and a line
// break at the end.
//
// Strings may hold any bytes. Control characters and DEL are escaped, and
// every byte that starts no valid UTF-8 sequence becomes \ufffd, one for each
// such byte (nlohmann's own dump throws on them, or with its replace handler
// writes one raw U+FFFD for a whole broken sequence). Reals are the shortest
// text that reads back as the same double, chosen as std::to_chars chooses
// between fixed and exponent form (1e+05, 0.75, 1e-07); a whole number keeps
// ".0" so that readers see a real. Non-finite reals become null.
std::string JsonText(const Json& document);

// Writes JsonText(document) to standard output.
void PrintJson(const Json& document);
