// The texts of a Tabulet's page, from its record and its schema reply.
import type { DetailLine } from "./cabinetLines";
import { formatCount, formatDateTime, MISSING } from "./format";
import { arrayOf, dateOf, isIndexed, isSet, type Json, member, objectOf, textOf } from "./replies";

export const STALE_NOTICE = "Source items have changed since the last index.";
export const REBUILD_REQUESTED = "Index update requested. Your cabinet will report its progress here.";

export function isBuilding(record: Json): boolean {
  return isSet(member(record, "building"));
}

export function tabuletLines(record: Json): DetailLine[] {
  const indexed = isIndexed(record);
  return [
    { label: "State", value: isBuilding(record) ? "Updating index" : (textOf(member(record, "state")) ?? MISSING) },
    { label: "Items", value: formatCount(member(record, "items", "files")) },
    { label: "Indexed rows", value: indexed ? formatCount(member(record, "index", "rows")) : MISSING },
    { label: "Last indexed", value: indexed ? formatDateTime(dateOf(member(record, "index", "builtAt"))) : "Not indexed" },
  ];
}

// Either the record's state or the schema may say the source moved on.
export function isStale(record: Json, schema: Json): boolean {
  return member(record, "state") === "stale" || isSet(member(schema, "data", "stale"));
}

export function lastError(record: Json): string | undefined {
  return textOf(member(record, "lastError")) || undefined;
}

export interface SchemaColumn {
  name: string;
  type: string;
}

export interface SchemaTable {
  name: string;
  rows: string;
  columns: SchemaColumn[];
}

// The tables of a checked schema reply; a table or column that is not an object shows as "—".
export function schemaTables(schema: Json): SchemaTable[] {
  return arrayOf(member(schema, "data", "tables")).map((table) => {
    const object = objectOf(table);
    return {
      name: textOf(object?.name) ?? MISSING,
      rows: `${formatCount(object?.rows)} rows`,
      columns: arrayOf(object?.columns).map((column) => ({
        name: textOf(member(column, "name")) ?? MISSING,
        type: textOf(member(column, "type")) ?? MISSING,
      })),
    };
  });
}
