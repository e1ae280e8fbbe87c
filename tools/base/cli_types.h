// The CLI11 types that the tool's headers name in their declarations.
// Declaring them is enough there: CLI11 is header-only and every file that
// includes it compiles its validators and parsers again (about 100 KB of
// code), so only the files that build or run the command line include it.
#pragma once

namespace CLI {
class App;
class ParseError;
class Validator;
}  // namespace CLI
