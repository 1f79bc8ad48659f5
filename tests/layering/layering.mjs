// The house's floors: a file may include headers of its own folder and of lower floors only.
// Ground folders may use each other; other folders on one floor may not, but for the few headers
// named in `allowedAcross`. Run as `node layering.mjs ROOT`; tests import `checkTree`.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

export const floors = [
  ['text', 'json'],
  ['platform', 'url'],
  ['net'],
  ['updates', 'config'],
  ['cabinets', 'agents', 'coreinstall', 'selfupdate'],
  ['shell'],
  ['desktop'],
  ['main.cpp', 'tools'],
];

// "from folder" -> headers of a folder on the same floor that it may include.
export const allowedAcross = new Map([
  // Core management reaches the local Core at the address the cabinet rules name.
  ['coreinstall', ['cabinets/address.h']],
]);

// The shell stays generic: only its command table maps names to the subsystems' bodies.
const subsystemFloor = 4;
const commandTable = 'src/shell/command_table.cpp';

const groundFloor = 0;
const sourceFile = /\.(h|hpp|cpp|h\.in|rc)$/;
const windowSystemHeader = /^(gtk|gdk|gdk-pixbuf|webkit2|jsc|JavaScriptCore|X11)\//;
const windowsCondition = /^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b_WIN32\b/;
const includeLine = /^\s*#\s*include\s*([<"])([^>"]+)[>"]/;

function floorOf(folder) {
  return floors.findIndex((names) => names.includes(folder));
}

function* filesUnder(folder) {
  let entries;
  try {
    entries = readdirSync(folder, { withFileTypes: true });
  } catch {
    return;
  }
  for (const entry of entries) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) {
      yield* filesUnder(path);
    } else if (sourceFile.test(entry.name)) {
      yield path;
    }
  }
}

// The floor a file stands on: src/<folder>/…, src/main.cpp, or tools/….
function placeOf(path) {
  const [top, second] = path.split('/');
  return top === 'tools' ? 'tools' : second;
}

export function checkTree(root) {
  const problems = [];
  let files = 0;
  let includes = 0;
  for (const top of ['src', 'tools']) {
    for (const absolute of filesUnder(join(root, top))) {
      const path = relative(root, absolute).split(sep).join('/');
      const place = placeOf(path);
      const from = floorOf(place);
      files += 1;
      if (from < 0) {
        problems.push(`${path}: src/${place} stands on no floor`);
        continue;
      }
      const mayKnowTheSystem = path.startsWith('src/platform/') || path.startsWith('src/desktop/');
      const lines = readFileSync(absolute, 'utf8').split('\n');
      lines.forEach((line, index) => {
        const where = `${path}:${index + 1}`;
        if (windowsCondition.test(line) && !mayKnowTheSystem) {
          problems.push(`${where}: _WIN32 belongs under src/platform or src/desktop`);
        }
        const include = includeLine.exec(line);
        if (!include) {
          return;
        }
        const [, bracket, header] = include;
        if (bracket === '<') {
          if (windowSystemHeader.test(header) && !path.startsWith('src/desktop/gtk/')) {
            problems.push(`${where}: <${header}> belongs under src/desktop/gtk`);
          }
          return;
        }
        const folder = header.split('/')[0];
        const to = header.includes('/') ? floorOf(folder) : -1;
        if (to < 0 || folder === place) {
          return;
        }
        includes += 1;
        const down = to < from || (to === from && from === groundFloor);
        if (!down && !(to === from && allowedAcross.get(place)?.includes(header))) {
          const direction = to === from ? 'beside it' : 'above it';
          problems.push(`${where}: ${place} includes ${header}, from a floor ${direction}`);
        } else if (place === 'shell' && to === subsystemFloor && path !== commandTable) {
          problems.push(`${where}: the shell reaches ${folder} only through ${commandTable}`);
        }
      });
    }
  }
  return { files, includes, problems };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const root = process.argv[2];
  if (!root) {
    console.error('usage: node layering.mjs ROOT');
    process.exit(2);
  }
  const { files, includes, problems } = checkTree(root);
  for (const problem of problems) {
    console.error(problem);
  }
  if (problems.length > 0 || files === 0) {
    console.error(`layering: ${problems.length} problem(s) in ${files} files`);
    process.exit(1);
  }
  console.log(`layering: ${files} files, ${includes} includes between folders, all pointing down`);
}
