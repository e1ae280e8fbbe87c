"""Every command that README.md and docs/*.md show with its output is run,
and what it prints is compared with what the document shows.

A shown session is a fenced block whose lines start with "$ " for a command
(a line ending in a backslash goes on in the next) and hold what it printed
after it, standard output and standard error as a terminal shows them, and
"[exit N]" when it exits with N other than 0. In the output a line "..." on
its own stands for any lines (a part the document leaves out); a command
with no output shown and a "# comment" at its end is run, and must succeed,
but what it prints is not shown and not compared. `cat FILE`, where FILE is
not there yet, is how a document shows a file: its output is written as
FILE for the commands after it.

An HTML comment on the line before a block says more:
  <!-- output of: COMMAND -->     the block is everything COMMAND prints
  <!-- run with: OPTIONS -->      each command runs with these options after
                                  its first word: what a real port prints,
                                  shown, is checked on a bench set up alike
  <!-- not run: REASON -->        the block is not run (Wine, a busy port)

Each document runs in a scratch folder of its own, in order, with the built
tool first on PATH and the example programs there under the names the
documents give them.

usage: shown_outputs.py [--rewrite] SOURCE_DIR TOOL_DIR SCRATCH_DIR [NAME=PROGRAM ...]

--rewrite puts what each command printed into the document in place of what
it showed (where it shows it whole, without "..."), for a developer who has
changed an output on purpose: review the result with git diff.
"""

from __future__ import annotations

import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
from dataclasses import dataclass, field
from pathlib import Path

COMMAND_TIMEOUT_S = 120
ELISION = "..."
OUTPUT_OF = re.compile(r"<!--\s*output of:\s*(.*?)\s*-->")
RUN_WITH = re.compile(r"<!--\s*run with:\s*(.*?)\s*-->")
NOT_RUN = re.compile(r"<!--\s*not run:\s*(.*?)\s*-->")
FENCE = re.compile(r"^(\s*)```")


@dataclass
class Shown:
    document: Path
    line: int  # of the command, or of the block's first line
    command: str
    output: list[str] = field(default_factory=list)
    options: str = ""  # put after the command's first word when it runs
    whole_block: bool = False  # the block is the output of the command (output of:)

    def run_as(self) -> str:
        if not self.options:
            return self.command
        first, _, rest = self.command.partition(" ")
        return f"{first} {self.options} {rest}"


def blocks(text: str):
    """(first line number, lines, the comment before it) of each fenced block."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        fence = FENCE.match(lines[i])
        if not fence:
            i += 1
            continue
        before = next((lines[j] for j in range(i - 1, -1, -1) if lines[j].strip()), "")
        indent = len(fence.group(1))
        start = i + 1
        i += 1
        while i < len(lines) and not FENCE.match(lines[i]):
            i += 1
        yield start + 1, [line[indent:] for line in lines[start:i]], before
        i += 1


def sessions(document: Path):
    """What the document shows: its commands with their outputs."""
    for line_number, lines, before in blocks(document.read_text(encoding="utf-8")):
        if NOT_RUN.search(before):
            continue
        output_of = OUTPUT_OF.search(before)
        if output_of:
            yield Shown(document, line_number, output_of.group(1), lines, whole_block=True)
            continue
        if not any(line.startswith("$ ") for line in lines):
            continue
        shown: list[Shown] = []
        continued = False
        run_with = RUN_WITH.search(before)
        for offset, line in enumerate(lines):
            if continued:
                shown[-1].command += "\n" + line
                continued = line.endswith("\\")
            elif line.startswith("$ "):
                shown.append(Shown(document, line_number + offset, line[2:],
                                   options=run_with.group(1) if run_with else ""))
                continued = line.endswith("\\")
            elif shown:
                shown[-1].output.append(line)
        yield from shown


def matches(expected: list[str], actual: list[str]) -> bool:
    """Line by line, where a line "..." takes any number of lines."""
    if not expected:
        return not actual
    if expected[0].strip() == ELISION:
        return any(matches(expected[1:], actual[k:]) for k in range(len(actual) + 1))
    return bool(actual) and expected[0] == actual[0] and matches(expected[1:], actual[1:])


def run(shown: Shown, folder: Path, environment: dict[str, str]) -> list[str]:
    result = subprocess.run(["bash", "-c", "{ " + shown.run_as() + "\n} 2>&1"], cwd=folder, env=environment,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=COMMAND_TIMEOUT_S)
    lines = result.stdout.decode("utf-8", errors="backslashreplace").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if result.returncode != 0:
        lines.append(f"[exit {result.returncode}]")
    return lines


def has_comment(command: str) -> bool:
    try:
        words = shlex.split(command, comments=True)
    except ValueError:
        return False
    return "#" in command and not any("#" in word for word in words)


def check(shown: Shown, folder: Path, environment: dict[str, str]) -> tuple[str | None, list[str]]:
    """What is wrong with one shown command, or None; and what it printed."""
    expected = list(shown.output)
    while expected and expected[-1] == "":
        expected.pop()
    cat = re.fullmatch(r"cat (\S+)", shown.command)
    if cat and not (folder / cat.group(1)).exists():
        (folder / cat.group(1)).write_text("\n".join(expected) + "\n", encoding="utf-8")
        return None, expected
    actual = run(shown, folder, environment)
    if not expected and has_comment(shown.command):
        failed = actual and actual[-1].startswith("[exit")
        return (f"it failed: {actual[-1]}" if failed else None), []
    if matches(expected, actual):
        return None, actual
    return "\n".join(difflib.unified_diff(expected, actual, "shown", "printed", lineterm="")), actual


def rewrite(document: Path, fixes: list[tuple[Shown, list[str]]]) -> None:
    """Puts the printed lines into the document in place of the shown ones,
    from the bottom up so that each fix keeps the lines of those above."""
    lines = document.read_text(encoding="utf-8").split("\n")
    for shown, printed in sorted(fixes, key=lambda fix: fix[0].line, reverse=True):
        first = shown.line - 1 if shown.whole_block else shown.line + shown.command.count("\n")
        count = len(shown.output)
        while count and shown.output[count - 1] == "":
            count -= 1
        lines[first:first + count] = printed
    document.write_text("\n".join(lines), encoding="utf-8")


def main(argv: list[str]) -> int:
    rewriting = len(argv) > 1 and argv[1] == "--rewrite"
    if rewriting:
        argv = argv[:1] + argv[2:]
    source, tool_dir, scratch = Path(argv[1]), Path(argv[2]), Path(argv[3])
    programs = dict(argument.split("=", 1) for argument in argv[4:])
    environment = {key: value for key, value in os.environ.items() if not key.startswith("LPTBUS_")}
    environment.update(PATH=f"{tool_dir}{os.pathsep}{environment.get('PATH', '')}", LC_ALL="C.UTF-8",
                       TERM="dumb", COLUMNS="80")
    documents = [source / "README.md", *sorted((source / "docs").glob("*.md"))]
    failures = 0
    checked = 0
    for document in documents:
        folder = scratch / document.stem
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        for name, program in programs.items():
            shutil.copy(program, folder / name)
        fixes = []
        for shown in sessions(document):
            checked += 1
            problem, printed = check(shown, folder, environment)
            if problem:
                failures += 1
                where = f"{document.relative_to(source)}:{shown.line}"
                print(f"{where}: {shown.command}\n{problem}\n", file=sys.stderr)
                if ELISION not in (line.strip() for line in shown.output):
                    fixes.append((shown, printed))
        if rewriting and fixes:
            rewrite(document, fixes)
    print(f"{checked} shown commands, {failures} not as shown")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
