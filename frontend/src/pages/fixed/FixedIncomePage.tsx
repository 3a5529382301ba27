/** Deposits and small savings. */
export function FixedIncomePage() {
  return null;
}
