import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { fileURLToPath } from "node:url";
import { createHash } from "node:crypto";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { TEST_LIMIT_MS } from "./testPatience";

// Names this build of the page by its sources (tests aside): figures kept in the ledger are
// drawn again only by the build that worked them out.
function pageBuild(): string {
  const hash = createHash("sha256");
  const root = fileURLToPath(new URL("./src", import.meta.url));
  const walk = (dir: string) => {
    for (const e of readdirSync(join(root, dir), { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
      const path = join(dir, e.name);
      if (e.isDirectory()) walk(path);
      else if (!/\.test\.tsx?$/.test(e.name)) hash.update(path).update(readFileSync(join(root, path)));
    }
  };
  walk("");
  return hash.digest("hex").slice(0, 16);
}

export default defineConfig({
  plugins: [react(), tailwindcss()],
  define: { "import.meta.env.PAGE_BUILD": JSON.stringify(pageBuild()) },
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  base: "./",
  // Every asset stays a file of its own (the logo marks and favicon included).
  build: { outDir: "dist", emptyOutDir: true, sourcemap: false, chunkSizeWarningLimit: 4096, assetsInlineLimit: 0 },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./vitest.setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // A loaded machine (the build and the window flows run beside this suite) must not fail a
    // correct test; speed is measured by the benchmarks, not here.
    testTimeout: TEST_LIMIT_MS,
    hookTimeout: TEST_LIMIT_MS,
  },
});
