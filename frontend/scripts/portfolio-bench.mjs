// Prints how long the portfolio model and the growth tables take on a generated
// large ledger next to reading its rows. Usage (from frontend/): node scripts/portfolio-bench.mjs
import { fileURLToPath } from "node:url";
import { createJiti } from "jiti";

const src = fileURLToPath(new URL("../src", import.meta.url));
// The SQL harness installs the page's bridge on `window`.
globalThis.window = globalThis;
const jiti = createJiti(import.meta.url, { alias: { "@": src } });
const { runPortfolioBench } = await jiti.import(`${src}/test/portfolioBench.ts`);
await runPortfolioBench(Number(process.argv[2] ?? 5));
