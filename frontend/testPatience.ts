/**
 * How long the page's tests wait, scaled to the machine they run on. A test waits for a state
 * (a row drawn, a dialog open); the limit is only there so a state that never comes fails the
 * run instead of hanging it. The build and the window flows share the machine with this suite,
 * so the limits grow with the load per core when the run starts, or by
 * BRISVALE_TEST_TIME_SCALE when it is set.
 */
import { availableParallelism, loadavg } from "node:os";

export function timeScale(): number {
  const asked = Number(process.env.BRISVALE_TEST_TIME_SCALE);
  if (Number.isFinite(asked) && asked > 0) return asked;
  return Math.max(1, Math.ceil(loadavg()[0] / Math.max(1, availableParallelism())));
}

/** A test's whole run, its hooks included. */
export const TEST_LIMIT_MS = 60_000 * timeScale();
/** One wait for what a screen shows (findBy…, waitFor). */
export const STATE_LIMIT_MS = 20_000 * timeScale();
