#!/usr/bin/env python3
"""The string-table generator refuses bad tables with a message naming the line."""

import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "gen_strings.py")


class GeneratorTest(unittest.TestCase):
    def run_generator(self, table_text):
        with tempfile.TemporaryDirectory() as tmp:
            table = os.path.join(tmp, "strings.txt")
            with open(table, "w", encoding="utf-8") as f:
                f.write(table_text)
            cpp, rc = os.path.join(tmp, "out.cpp"), os.path.join(tmp, "out.rc")
            result = subprocess.run([sys.executable, GENERATOR, table, "--cpp", cpp, "--rc", rc],
                                    capture_output=True, text=True)
            outputs = {}
            for path in (cpp, rc):
                if os.path.exists(path):
                    with open(path, encoding="ascii") as f:
                        outputs[os.path.basename(path)] = f.read()
            return result, outputs

    def assert_refused(self, table_text, words):
        result, outputs = self.run_generator(table_text)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(outputs, {})
        for word in words:
            self.assertIn(word, result.stderr)

    def test_good_table(self):
        result, outputs = self.run_generator("# comment\n\n2\t\\n 表示\tshow\n1\tA\\\\B\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        cpp = outputs["out.cpp"]
        # Sorted by id; CP932 bytes as octal escapes (the 0x5C trail byte of 表 too).
        self.assertLess(cpp.index("{1,"), cpp.index("{2,"))
        self.assertIn('"\\012 \\225\\134\\216\\246"sv, "show"sv', cpp)
        self.assertIn('"A\\134B"sv', cpp)
        self.assertIn('2, L"\\x000a\\x0020\\x8868\\x793a"', outputs["out.rc"])

    def test_duplicate_id(self):
        self.assert_refused("5\ta\tb\n5\tc\td\n", [":2:", "id 5 given twice"])

    def test_unknown_escape(self):
        self.assert_refused("5\ta\\qb\n", [":1:", "unknown escape"])

    def test_text_outside_cp932(self):
        self.assert_refused("5\t€\n", [":1:", "CP932"])

    def test_bad_fields(self):
        self.assert_refused("5\n", [":1:", "TAB"])
        self.assert_refused("x\ta\n", [":1:", "bad id"])
        self.assert_refused("70000\ta\n", [":1:", "out of range"])


if __name__ == "__main__":
    unittest.main()
