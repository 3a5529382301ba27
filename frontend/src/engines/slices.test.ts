import { nextTask, runInSlices, runSteps, type Steps } from "./slices";

function* counted(log: string[], n: number): Steps<number> {
  let sum = 0;
  for (let i = 0; i < n; i++) {
    log.push(`step ${i}`);
    sum += i;
    yield;
  }
  return sum;
}

describe("steps run in slices", () => {
  it("gives what running every step at once gives", async () => {
    expect(runSteps(counted([], 5))).toBe(10);
    expect(await runInSlices(counted([], 5))).toBe(10);
    expect(await runInSlices(counted([], 0), 0)).toBe(0);
  });

  it("lets work waiting for the window run between slices", async () => {
    const log: string[] = [];
    const other = nextTask().then(() => log.push("other"));
    const built = runInSlices(counted(log, 3), 0);
    await Promise.all([other, built]);
    expect(log).toEqual(["step 0", "other", "step 1", "step 2"]);
  });
});
