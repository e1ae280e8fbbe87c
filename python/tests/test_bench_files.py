"""Bench.trace writes its file under the lptbus tool's rules: whole or not
at all, a symbolic link followed only with force=True, a path it cannot
write an OSError with the system's reason."""

import re

import pytest

import lptbus


@pytest.mark.parametrize("force, written", [(False, False), (True, True)])
def test_a_link_is_followed_only_with_force(tmp_path, force, written):
    target = tmp_path / "target.vcd"
    target.write_text("old\n")
    link = tmp_path / "link.vcd"
    link.symlink_to(target)
    with lptbus.Bench(force=force) as bench:
        if written:
            bench.trace(link).close()
        else:
            with pytest.raises(OSError, match="is a symbolic link, which is not followed without --force"):
                bench.trace(link)
    assert target.read_text().startswith("$timescale" if written else "old\n")
    assert link.is_symlink()


def test_the_old_file_stays_until_the_trace_is_closed(tmp_path, bench, bus):
    target = tmp_path / "bus.vcd"
    target.write_text("old\n")
    trace = bench.trace(target)
    bus.expander(0).write(0x0F)
    assert target.read_text() == "old\n"
    trace.close()
    assert target.read_text().startswith("$timescale")
    assert [path.name for path in tmp_path.iterdir()] == ["bus.vcd"]


@pytest.mark.parametrize("name, reason", [
    ("missing/bus.vcd", "No such file or directory"),
    ("", "Is a directory"),
])
def test_a_path_it_cannot_write_is_an_os_error(tmp_path, bench, name, reason):
    path = tmp_path / name if name else tmp_path
    with pytest.raises(OSError, match=re.escape(f"cannot write the trace file '{path}': {reason}")):
        bench.trace(path)
