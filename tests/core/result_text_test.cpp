// Every result code has its own sentence; anything else is named as no code.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lptbus.h"

namespace {

constexpr const char* kNoCode = "not a result code of lptbus";

TEST(ResultText, EachCodeHasItsOwnSentence)
{
    struct Known {
        int code;
        const char* text;
    };
    // A few as a host's message shows them; every code a sentence of its own.
    for (const Known& known : {Known{LPTBUS_OK, "success"},
                               Known{LPTBUS_ERROR_NACK_ADDRESS, "no device acknowledged the address"},
                               Known{LPTBUS_ERROR_NOT_OPEN, "no port is open"},
                               Known{LPTBUS_ERROR_SDA_HELD,
                                     "a device holds SDA low, and clock pulses did not free it"}}) {
        EXPECT_STREQ(lptbus_strerror(known.code), known.text);
    }
    std::set<std::string> texts;
    for (int code = LPTBUS_ERROR_SDA_HELD; code <= LPTBUS_OK; ++code) {
        const std::string text = lptbus_strerror(code);
        EXPECT_NE(text, kNoCode) << code;
        EXPECT_TRUE(texts.insert(text).second) << code << " shares its text: " << text;
    }
}

TEST(ResultText, AnyOtherValueIsNamedAsNoCode)
{
    for (const int value : {1, LPTBUS_ERROR_SDA_HELD - 1, -1000, 2147483647, -2147483647 - 1}) {
        EXPECT_STREQ(lptbus_strerror(value), kNoCode) << value;
    }
}

}  // namespace
