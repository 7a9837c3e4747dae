// Prints an Access file as JSON, read by the npm package mdb-reader: the
// database password, and per table its columns and rows, of every table or of
// those named after the file. Dates are given as the stored day number (days
// since 1899-12-30, as the file holds them), so the caller decides how to
// read days before that epoch.
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const reader = new MDBReader(readFileSync(process.argv[2]));
const out = { password: reader.getPassword(), tables: {} };
const names = process.argv.length > 3 ? process.argv.slice(3) : reader.getTableNames();
for (const name of names) {
  const table = reader.getTable(name);
  const columns = table.getColumns();
  const rows = table.getData().map((row) =>
    columns.map((c) => {
      const v = row[c.name];
      if (v instanceof Date) return v.getTime() / 86400000 + 25569;
      return v;
    }),
  );
  out.tables[name] = {
    columns: columns.map((c) => ({ name: c.name, type: c.type, size: c.size, autoLong: c.autoLong })),
    rows,
  };
}
process.stdout.write(JSON.stringify(out));
