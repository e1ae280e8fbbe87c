#include "tool_runner.h"

namespace lptbus::tool::test {

ToolRun run_tool(const std::vector<std::string>& arguments, const std::string& input)
{
    return lptbus::test::run_program(LPTBUS_TOOL, arguments, input);
}

}  // namespace lptbus::tool::test
