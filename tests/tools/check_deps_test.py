#!/usr/bin/env python3
"""tools/check-deps on a copy of the source tree: it passes on the tree as it is and reports
each violation planted in the copy by the file or CMakeLists.txt it is in.

Usage: check_deps_test.py SOURCE_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = None
# Top-level folders that hold no program code however they are built.
NOT_PROGRAM = {"tests", "bench", "fuzz"}


def tracked_files(source):
    """The tree's files as git sees them (tracked, or new and not ignored); without git, every
    file outside build folders and hidden folders."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    if listed.returncode == 0:
        return [f for f in listed.stdout.decode().split("\0") if f]
    files = []
    for root, folders, names in os.walk(source):
        folders[:] = [d for d in folders if not d.startswith((".", "build"))]
        files += [os.path.relpath(os.path.join(root, n), source) for n in names]
    return files


def copy_tree(source, to):
    for relative in tracked_files(source):
        origin = os.path.join(source, relative)
        if not os.path.isfile(origin):  # deleted in the work tree
            continue
        os.makedirs(os.path.dirname(os.path.join(to, relative)), exist_ok=True)
        shutil.copy2(origin, os.path.join(to, relative))


def run_check_deps(tree):
    done = subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "check-deps"),
                           "--source", tree], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True)
    return done.returncode, done.stdout


def program_folders(tree):
    """Top-level folders with a CMakeLists.txt and C++ sources, other than test code."""
    return sorted(d for d in os.listdir(tree)
                  if d not in NOT_PROGRAM and os.path.isfile(os.path.join(tree, d, "CMakeLists.txt"))
                  and sources_in(tree, d, ".cpp"))


def sources_in(tree, folder, ending):
    return sorted(f"{folder}/{n}" for n in os.listdir(os.path.join(tree, folder))
                  if n.endswith(ending))


def layer_order(tree):
    with open(os.path.join(tree, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"foreach\s*\(\s*dir\s+([^)]*)\)", f.read()).group(1).split()


def first_library(tree, folder):
    with open(os.path.join(tree, folder, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"add_library\s*\(\s*(\w+)", f.read()).group(1)


def append(tree, path, text):
    with open(os.path.join(tree, path), "a", encoding="utf-8") as f:
        f.write(text)


class CheckDepsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="check-deps-test-")
        cls.clean = os.path.join(cls.scratch.name, "clean")
        copy_tree(SOURCE, cls.clean)
        cls.folders = program_folders(cls.clean)
        layers = [d for d in layer_order(cls.clean) if d in cls.folders]
        cls.bottom, cls.top = layers[0], layers[-1]

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def planted_copy(self, name):
        tree = os.path.join(self.scratch.name, name)
        shutil.copytree(self.clean, tree)
        return tree

    def test_the_tree_as_it_is_passes(self):
        status, output = run_check_deps(self.clean)
        self.assertEqual((status, output), (0, ""))

    def test_an_undeclared_include_in_each_program_folder_is_reported(self):
        tree = self.planted_copy("includes")
        # Nothing below the top layer may reach the top layer's headers; the top layer itself
        # may include no test code.
        top_header = sources_in(tree, self.top, ".h")[0]
        test_header = sources_in(tree, "tests/support", ".h")[0]
        planted = {}
        for folder in self.folders:
            including = sources_in(tree, folder, ".cpp")[0]
            header = test_header if folder == self.top else top_header
            append(tree, including, f'\n#include "{header}"\n')
            planted[including] = header
        self.assertIn("numbers", {f.split("/")[0] for f in planted})

        status, output = run_check_deps(tree)
        self.assertEqual(status, 1, output)
        for including, header in planted.items():
            why = (", which belongs to no target" if header == test_header
                   else r" \(target \w+\) but \w+ does not link it")
            with self.subTest(including=including, header=header):
                self.assertRegex(output, re.compile(
                    rf"^{re.escape(including)}: includes {re.escape(header)}{why}$", re.MULTILINE))

    def test_a_link_up_the_layers_and_a_second_include_folder_are_reported(self):
        tree = self.planted_copy("layers")
        low, high = first_library(tree, self.bottom), first_library(tree, self.top)
        append(tree, f"{self.bottom}/CMakeLists.txt",
               f"\ntarget_link_libraries({low} PRIVATE {high})\n"
               f"target_include_directories({low} PUBLIC ${{CMAKE_CURRENT_SOURCE_DIR}})\n")
        bare_header = os.path.basename(sources_in(tree, self.bottom, ".h")[0])
        including = sources_in(tree, self.top, ".cpp")[0]
        append(tree, including, f'\n#include "{bare_header}"\n')

        status, output = run_check_deps(tree)
        self.assertEqual(status, 1, output)
        for expected in [
                rf"^{self.bottom}/CMakeLists\.txt: {low} links {high} \({self.top}\), "
                rf"a layer above {self.bottom}$",
                rf"^{self.bottom}/CMakeLists\.txt:\d+: makes {self.bottom} an include folder",
                rf"^{re.escape(including)}: includes {re.escape(bare_header)} through the "
                rf"include folder {self.bottom}; write {self.bottom}/{re.escape(bare_header)}$"]:
            with self.subTest(expected=expected):
                self.assertRegex(output, re.compile(expected, re.MULTILINE))


if __name__ == "__main__":
    SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
