import { call } from "./commands";
import { type Connection, consoleUrl } from "./connections";

export function openConsole(connection: Connection, account = false): Promise<unknown> {
  return call("open_console", { endpoint: consoleUrl(connection, account) });
}
