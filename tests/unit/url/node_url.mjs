// Reads a JSON array of {input, base?} from the file named by the first argument and
// prints, for each, what Node's URL makes of it: the web's fields, or {failure: true}.
import { readFileSync } from 'node:fs';

const cases = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const results = cases.map(({ input, base }) => {
  try {
    const url = base === undefined ? new URL(input) : new URL(input, base);
    const { href, protocol, username, password, host, hostname, port, pathname, search, hash, origin } = url;
    return { href, protocol, username, password, host, hostname, port, pathname, search, hash, origin };
  } catch {
    return { failure: true };
  }
});
process.stdout.write(JSON.stringify(results));
