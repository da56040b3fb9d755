#!/usr/bin/env python3
"""The layer checks catch what they are for: each case builds a small tree with one include and
expects the check's verdict and the line it names."""

import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import group_writers  # noqa: E402
import layer_includes  # noqa: E402
import widget_free_includes  # noqa: E402


def tree(files):
    root = tempfile.mkdtemp(prefix="shape-")
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)
    return root


class WidgetFreeIncludes(unittest.TestCase):
    def setUp(self):
        qt = tree({"QtWidgets/QWidget": "", "QtWidgets/qlabel.h": "", "QtWidgets/QtWidgets": "",
                   "QtCore/QString": ""})
        self.widgets = os.path.join(qt, "QtWidgets")
        self.others = [os.path.join(qt, "QtCore")]

    def verdict(self, path, include):
        root = tree({path: f"#pragma once\n{include}\n"})
        return list(widget_free_includes.offences(root, self.widgets, self.others))

    def test_every_form_of_a_widget_include_in_widget_free_code(self):
        for path in ("service/a.h", "platform/linux/a.cpp", "common/a.h", "device_models/a.cpp",
                     "tunnel/core/a.h", "login/core/sub/a.cpp"):
            for include in ("#include <QWidget>", "#include <QtWidgets/QWidget>", "#include <QtWidgets>",
                            '#include "QtWidgets/QLabel"', "#include <qlabel.h>", '#include "ui_main_window.h"',
                            "  #  include <QtWidgets/QFrame>"):
                with self.subTest(path=path, include=include):
                    found = self.verdict(path, include)
                    self.assertEqual(len(found), 1)
                    self.assertTrue(found[0].startswith(path + ":2: #include"), found[0])

    def test_widgets_allowed_outside_widget_free_code(self):
        for path in ("tunnel/window/a.cpp", "layout/a.h", "app/a.cpp", "login/a.cpp"):
            with self.subTest(path=path):
                self.assertEqual(self.verdict(path, "#include <QtWidgets/QWidget>"), [])

    def test_core_headers_that_are_not_widgets_pass(self):
        for include in ("#include <QString>", '#include "core_thing.h"', "#include <QtCore/QString>"):
            with self.subTest(include=include):
                self.assertEqual(self.verdict("service/a.cpp", include), [])


class LayerIncludes(unittest.TestCase):
    def verdict(self, files):
        return list(layer_includes.offences(tree(files)))

    def include_verdict(self, includer, target):
        """The offences of a tree where `includer` includes `target` by its bare name."""
        return self.verdict({includer: f'#include "{os.path.basename(target)}"\n', target: ""})

    def test_an_include_up_the_layers_is_named(self):
        cases = [
            ("service/a.cpp", "login/core/login_x.h"),
            ("platform/a.cpp", "common/common_x.h"),
            ("common/a.h", "layout/layout_x.h"),
            ("tunnel/core/a.cpp", "app/app_x.h"),
            ("device_models/a.cpp", "layout/layout_x.h"),
        ]
        for includer, target in cases:
            with self.subTest(includer=includer, target=target):
                found = self.include_verdict(includer, target)
                self.assertEqual(len(found), 1)
                self.assertIn(f'{includer}:1: #include "{os.path.basename(target)}" reaches up', found[0])
                self.assertIn(f"({target})", found[0])

    def test_includes_down_and_across_a_layer_pass(self):
        cases = [
            ("login/a.cpp", "service/service_x.h"),
            ("tunnel/core/a.cpp", "service/service_x.h"),
            ("devices/window/a.cpp", "tunnel/core/tunnel_x.h"),
            ("app/a.cpp", "platform/linux/linux_x.h"),
            ("layout/a.cpp", "device_models/model_x.h"),
            ("tunnel/window/a.cpp", "tunnel/core/tunnel_x.h"),
        ]
        for includer, target in cases:
            with self.subTest(includer=includer, target=target):
                self.assertEqual(self.include_verdict(includer, target), [])

    def test_a_core_file_including_its_window_part(self):
        found = self.verdict({"tunnel/core/a.cpp": '#include "panel.h"\n', "tunnel/window/panel.h": ""})
        self.assertEqual(len(found), 1)
        self.assertIn("reaches from tunnel/core/ into its window part (tunnel/window/panel.h)", found[0])

    def test_a_name_two_folders_hold(self):
        found = self.verdict({"login/a.cpp": '#include "x.h"\n', "tunnel/core/x.h": "", "settings/x.h": ""})
        self.assertEqual(len(found), 1)
        self.assertIn('#include "x.h" names 2 files', found[0])

    def test_the_includers_own_folder_comes_first(self):
        files = {"service/a.cpp": '#include "x.h"\n', "service/x.h": "", "login/x.h": ""}
        self.assertEqual(self.verdict(files), [])

    def test_the_architecture_page_draws_the_layers_the_check_holds(self):
        page = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "architecture.md")
        with open(page, encoding="utf-8") as text:
            picture = re.search(r"`platform` →.*?`app`", re.sub(r"\s+", " ", text.read())).group(0)
        drawn = tuple(tuple(re.findall(r"`(\w+)`", step)) for step in picture.split("→"))
        self.assertEqual(drawn, layer_includes.LAYERS, picture)

    def test_a_tree_without_the_programs_folders_fails(self):
        with self.assertRaises(SystemExit):
            self.verdict({"elsewhere/a.cpp": ""})

    def test_system_and_generated_headers_are_passed_over(self):
        self.assertEqual(self.verdict({"platform/a.cpp": '#include <login.h>\n#include "ui_form.h"\n',
                                       "login/login.h": ""}), [])


class GroupWriters(unittest.TestCase):
    TABLE = """# Architecture
## Who owns what
| Group | Type | Written by | Read by | Threads |
|---|---|---|---|---|
| `AppContext::tunnel` | `TunnelState` | `tunnel/` | all | GUI |
| `AppContext::deployment` | DeploymentSettings, a value | `app/` | all | GUI |
## Layer checks
| `AppContext::devices` | `DeviceViewState` | `devices/` | not this section's | |
"""

    CONTEXT = """struct TunnelState {
};
struct AppContext {
    platform::Platform& platform;
    DeploymentSettings deployment;
    TunnelState tunnel; // the tunnel
};
"""

    def verdict(self, files, table=TABLE, context=CONTEXT):
        files = dict(files)
        files["docs/architecture.md"] = table
        files.setdefault("common/app_context.h", context)
        return list(group_writers.offences(tree(files)))

    def test_the_table_follows_the_context(self):
        cases = [
            (self.CONTEXT.replace("    TunnelState tunnel;", "    TunnelState tunnel;\n    QString installRoot;"),
             "AppContext::installRoot (QString) has no row"),
            (self.CONTEXT.replace("DeploymentSettings deployment;", "Deployment deployment;"),
             "the row of AppContext::deployment gives DeploymentSettings, common/app_context.h declares Deployment"),
            (self.CONTEXT.replace("    DeploymentSettings deployment;\n", ""),
             "AppContext has no member deployment"),
        ]
        for context, message in cases:
            with self.subTest(message=message):
                found = self.verdict({"login/a.cpp": ""}, context=context)
                self.assertEqual(len(found), 1, found)
                self.assertIn(message, found[0])

    def test_writes_from_outside_the_owner_are_named(self):
        cases = [
            ("login/a.cpp", "    ctx.tunnel.logPath = path;"),
            ("login/a.cpp", "ctx.tunnel.shared.loginRunning = true;"),
            ("app/a.cpp", "++ctx.tunnel.openVpnStarts;"),
            ("login/core/a.cpp", "ctx.tunnel.openVpnStarts += 1;"),
            ("settings/a.cpp", "ctx.tunnel.recentDiagnoses.append(line);"),
            ("login/a.cpp", "ctx.tunnel.shared.tunnelUp.store(false);"),
            ("devices/a.cpp", "m_ctx->tunnel.openVpn.reset();"),
            ("login/a.cpp", "ctx.deployment = loadDeployment(root);"),
        ]
        for path, line in cases:
            with self.subTest(line=line):
                found = self.verdict({path: line + "\n"})
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(f"{path}:1: writes AppContext::"), found[0])

    def test_a_mutable_reference_of_a_state_group_outside_its_owner(self):
        found = self.verdict({"login/a.h": "void f(TunnelState& tunnel);\n"})
        self.assertEqual(len(found), 1)
        self.assertIn("login/a.h:1: takes TunnelState to change it", found[0])

    def test_reads_and_the_owners_writes_pass(self):
        files = {
            "login/a.cpp": "if (ctx.tunnel.logPath == p && ctx.tunnel.openVpnStarts >= 1) g(ctx.deployment);\n"
                           "void f(const TunnelState& tunnel);\n// ctx.tunnel.logPath = p; in a comment\n",
            "tunnel/core/a.cpp": "ctx.tunnel.logPath = p;\nvoid f(TunnelState& tunnel);\n",
            "app/a.cpp": "ctx.deployment = loadDeployment(root);\n",
            "service/a.h": "bool readDeploymentFile(DeploymentSettings& settings);\n",
            "common/app_context.h": self.CONTEXT + "void f(TunnelState& t);\n",
            "devices/a.cpp": "ctx.devices.records.clear();\n",
            "layout/a.cpp": "ctx.devices.records.clear();\n",  # devices is outside the table's section
        }
        self.assertEqual(self.verdict(files), [])

    def test_a_row_without_writers_or_a_missing_table_fails(self):
        with self.assertRaises(SystemExit):
            self.verdict({"login/a.cpp": ""}, table="# nothing\n")
        with self.assertRaises(SystemExit):
            self.verdict({"login/a.cpp": ""}, table=self.TABLE.replace("| `tunnel/` |", "| the tunnel |"))


if __name__ == "__main__":
    unittest.main()
