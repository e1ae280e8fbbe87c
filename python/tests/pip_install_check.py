"""Installs the package as a user does, offline, and runs its examples there:
a fresh virtual environment that sees the system's packages (pybind11,
setuptools), `pip install --no-build-isolation` from the source tree, then
the docs page's examples and the package's example with the installed copy.

    python3 pip_install_check.py SOURCE_ROOT
"""

import subprocess
import sys
import tempfile
from pathlib import Path

EXAMPLE = '''
import lptbus
eeprom = any(name == "eeprom24c02" for name, *_ in lptbus.Bench.device_types())
device, address = ("eeprom24c02", 0x50) if eeprom else ("pcf8574", 0x20)
with lptbus.Bench(expanders=[0, 3], devices={device: address}) as bench:
    with lptbus.open() as bus:
        bus.expander(3).write(0xA5)
        assert bus.expander(3).read() == 0xA5
        bus.write(address, [0x00, 0x11, 0x22])
        if eeprom:
            assert bus.write_read(0x50, [0x00], 2) == b"\\x11\\x22"
        lcd = bus.display()
        lcd.init(); lcd.print("Hello", row=0, col=0)
        assert lcd.read(row=0, col=0, count=5) == "Hello"
    print(bench.picture())
print("installed at", lptbus.__file__)
'''


def main():
    root = Path(sys.argv[1]).resolve()
    with tempfile.TemporaryDirectory() as scratch:
        env = Path(scratch) / "env"
        subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(env)], check=True)
        python = str(env / "bin" / "python")
        subprocess.run([python, "-m", "pip", "install", "--quiet", "--no-index", "--no-build-isolation", str(root)],
                       check=True)
        subprocess.run([python, "-c", EXAMPLE], cwd=scratch, check=True)
        subprocess.run([python, "-m", "doctest", str(root / "docs" / "python.md")], cwd=scratch, check=True)
        installed = subprocess.run([python, "-c", "import lptbus; print(lptbus.__file__)"], cwd=scratch,
                                   check=True, capture_output=True, text=True).stdout
        if not installed.startswith(str(env)):
            sys.exit(f"lptbus was imported from {installed.strip()}, not from the virtual environment")


if __name__ == "__main__":
    main()
