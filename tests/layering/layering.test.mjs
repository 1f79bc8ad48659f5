import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { checkTree } from './layering.mjs';

function treeOf(files) {
  const root = mkdtempSync(join(tmpdir(), 'palvane-layering-'));
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(root, path)), { recursive: true });
    writeFileSync(join(root, path), text);
  }
  return root;
}

const cases = [
  { name: 'down, own folder and ground peers', file: 'src/shell/a.cpp',
    text: '#include "shell/b.h"\n#include "net/c.h"\n#include "platform/d.h"\n#include <vector>\n', problem: null },
  { name: 'ground peers', file: 'src/json/a.cpp', text: '#include "text/utf8.h"\n', problem: null },
  { name: 'the top uses anything', file: 'src/main.cpp', text: '#include "desktop/x.h"\n#include "shell/y.h"\n', problem: null },
  { name: 'upward', file: 'src/platform/a.h', text: '#include "shell/dispatch.h"\n',
    problem: 'src/platform/a.h:1: platform includes shell/dispatch.h, from a floor above it' },
  { name: 'beside, on a floor above the ground', file: 'src/cabinets/a.cpp', text: '\n#include "agents/b.h"\n',
    problem: 'src/cabinets/a.cpp:2: cabinets includes agents/b.h, from a floor beside it' },
  { name: 'Core management uses the cabinet address rules', file: 'src/coreinstall/a.cpp',
    text: '#include "cabinets/address.h"\n', problem: null },
  { name: 'and no other cabinet header', file: 'src/coreinstall/a.cpp', text: '#include "cabinets/core_api.h"\n',
    problem: 'src/coreinstall/a.cpp:1: coreinstall includes cabinets/core_api.h, from a floor beside it' },
  { name: 'the exception runs one way', file: 'src/cabinets/a.cpp', text: '#include "coreinstall/core_probe.h"\n',
    problem: 'src/cabinets/a.cpp:1: cabinets includes coreinstall/core_probe.h, from a floor beside it' },
  { name: 'platform beside url', file: 'src/platform/a.cpp', text: '#include "url/url.h"\n',
    problem: 'src/platform/a.cpp:1: platform includes url/url.h, from a floor beside it' },
  { name: 'the command table maps names to subsystem bodies', file: 'src/shell/command_table.cpp',
    text: '#include "cabinets/connect.h"\n', problem: null },
  { name: 'the rest of the shell stays generic', file: 'src/shell/arguments.h', text: '#include "cabinets/credential.h"\n',
    problem: 'src/shell/arguments.h:1: the shell reaches cabinets only through src/shell/command_table.cpp' },
  { name: 'tools below the desktop', file: 'tools/x/main.cpp', text: '#include "desktop/desktop_shell.h"\n', problem: null },
  { name: 'GTK outside the GTK shell', file: 'src/desktop/a.cpp', text: '#include <gtk/gtk.h>\n',
    problem: 'src/desktop/a.cpp:1: <gtk/gtk.h> belongs under src/desktop/gtk' },
  { name: 'GTK inside the GTK shell', file: 'src/desktop/gtk/a.cpp', text: '#include <webkit2/webkit2.h>\n', problem: null },
  { name: 'Windows conditions outside the system floors', file: 'src/net/a.cpp', text: '#if defined(_WIN32)\n#endif\n',
    problem: 'src/net/a.cpp:1: _WIN32 belongs under src/platform or src/desktop' },
  { name: 'Windows conditions in the platform', file: 'src/platform/a.cpp', text: '#ifdef _WIN32\n#endif\n', problem: null },
  { name: 'a folder on no floor', file: 'src/stray/a.cpp', text: '', problem: 'src/stray/a.cpp: src/stray stands on no floor' },
];

for (const { name, file, text, problem } of cases) {
  test(name, () => {
    const root = treeOf({ [file]: text });
    try {
      const { problems } = checkTree(root);
      assert.deepEqual(problems, problem ? [problem] : []);
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  });
}
