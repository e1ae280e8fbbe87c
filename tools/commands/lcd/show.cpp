#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/errors.h"
#include "commands/lcd/show.h"
#include "output/output_file.h"
#include "sim/render/display_image.h"
#include "sim/render/svg_picture.h"

namespace lptbus::tool {

namespace {

int show(Session& session, const std::string& svg_file)
{
    const sim::Bench& bench = session.bench("lcd show");
    session.out() << bench.picture();
    if (svg_file.empty()) return kExitOk;

    OutputFile file(svg_file, "the picture", session.options().force);
    file.stream() << render::svg_picture(render::image_of(bench));
    file.finish();
    return kExitOk;
}

}  // namespace

void add_lcd_show_command(CLI::App& lcd, CommandChoice& choice)
{
    auto svg_file = std::make_shared<std::string>();
    auto* show_cmd = lcd.add_subcommand("show", "Show the bench's display as text (and as a picture with --svg)");
    show_cmd->add_option("--svg", *svg_file, "Also draw the display, dot by dot, into this SVG file")
        ->check(file_name("picture"));
    show_cmd->callback([&choice, svg_file] {
        choice.action = [svg_file](Session& s) { return show(s, *svg_file); };
    });
}

}  // namespace lptbus::tool
