#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Lists the tests of an end-to-end script, one "Class.test_name" a line,
followed by " terminal" for those that drive the program in a terminal
(that make a Quendar, themselves or through a helper of their class or
module): those alone are run again for each kind of terminal.

Usage: terminal_tests.py test_x.py
"""
import ast
import sys


def calls(function):
    """The names a function's body calls: helpers of the module and, as
    "self.name", methods of its own class."""
    names = set()
    for node in ast.walk(function):
        if not isinstance(node, ast.Call):
            continue
        target = node.func
        if isinstance(target, ast.Name):
            names.add(target.id)
        elif isinstance(target, ast.Attribute) and isinstance(target.value, ast.Name) and target.value.id == "self":
            names.add("self." + target.attr)
    return names


def main():
    with open(sys.argv[1]) as f:
        module = ast.parse(f.read(), sys.argv[1])
    functions = {node.name: node for node in module.body if isinstance(node, ast.FunctionDef)}
    classes = {node.name: node for node in module.body if isinstance(node, ast.ClassDef)}

    def methods_of(cls):
        """Its methods, with those it inherits from classes of the module."""
        methods = {}
        for base in reversed(cls.bases):
            if isinstance(base, ast.Name) and base.id in classes:
                methods.update(methods_of(classes[base.id]))
        methods.update({node.name: node for node in cls.body if isinstance(node, ast.FunctionDef)})
        return methods

    for cls in classes.values():
        methods = methods_of(cls)
        cache = {}

        def drives(name, seen=()):
            """Whether calling name, a method ("self.x") or a function of
            the module, makes a Quendar."""
            if name == "Quendar":
                return True
            if name in seen:
                return False
            body = methods.get(name[5:]) if name.startswith("self.") else functions.get(name)
            if body is None:
                return False
            if name not in cache:
                cache[name] = any(drives(called, seen + (name,)) for called in calls(body))
            return cache[name]

        class_wide = drives("self.setUp") or drives("self.setUpClass")
        for name in methods:
            if name.startswith("test"):
                print(f"{cls.name}.{name}" + (" terminal" if class_wide or drives("self." + name) else ""))


if __name__ == "__main__":
    main()
