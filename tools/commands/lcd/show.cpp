/*
 * Adds lcd show. Its action takes the session's bench, labelled "lcd show", and prints its text
 * picture. Only with --svg does it also render the bench's image into an SVG. The SVG is written
 * through write_file with the session's force option. A non-empty error returned by write_file
 * becomes a setup error.
 */
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "base/file_names.h"
#include "commands/lcd/show.h"
#include "sim/options/bench_options.h"
#include "sim/files/output_file.h"
#include "sim/render/display_image.h"
#include "sim/render/svg_picture.h"

namespace lptbus::tool {

namespace {

int show(Session& session, const std::string& svg_file)
{
    const sim::Bench& bench = session.bench("lcd show");
    session.out() << bench.picture();
    // Without --svg the text picture is all the command produces.
    if (svg_file.empty()) return kExitOk;

    const std::string error = files::write_file(svg_file, sim::kPicture, session.options().force,
                                                render::svg_picture(render::image_of(bench)));
    if (!error.empty()) throw setup_error(error);
    return kExitOk;
}

}  // namespace

void add_lcd_show_command(CLI::App& lcd, CommandChoice& choice)
{
    auto svg_file = std::make_shared<std::string>();
    auto* show_cmd = lcd.add_subcommand("show", "Show the bench's display as text (and as a picture with --svg)");
    show_cmd->add_option("--svg", *svg_file, "Also draw the display, dot by dot, into this SVG file")
        ->check(file_name(sim::kPicture));
    show_cmd->callback([&choice, svg_file] {
        choice.action = [svg_file](Session& s) { return show(s, *svg_file); };
    });
}

}  // namespace lptbus::tool
