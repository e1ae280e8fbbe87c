"""Prints the folder, relative to an install prefix, where this Python looks
for packages installed under that prefix.

    python3 install_dir.py PREFIX

Debian's python3 reads /usr/lib/python3/dist-packages for its own packages and
/usr/local/lib/python3.X/dist-packages for local ones; a virtual environment
and most other interpreters read PREFIX/lib/python3.X/site-packages. The
answer is the first of the interpreter's own package folders that lies under
PREFIX as PREFIX/lib.../site-packages or dist-packages: so a prefix of /usr does not pick /usr/local's
folder. An interpreter with no folder under PREFIX gets its standard layout.
"""

import os
import site
import sys
import sysconfig


def search_path():
    folders = [sysconfig.get_path("platlib"), sysconfig.get_path("purelib")]
    if hasattr(site, "getsitepackages"):
        folders += site.getsitepackages()
    return folders + sys.path


def install_dir(prefix):
    prefix = os.path.normpath(os.path.abspath(prefix))
    for folder in search_path():
        if not folder or os.path.basename(folder) not in ("site-packages", "dist-packages"):
            continue
        relative = os.path.relpath(os.path.normpath(folder), prefix)
        if relative.startswith("lib") and not relative.startswith(".."):
            return relative
    standard = sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
    return os.path.relpath(standard, prefix)


if __name__ == "__main__":
    print(install_dir(sys.argv[1]).replace(os.sep, "/"))
