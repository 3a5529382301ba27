/** One market holding, by instrument and member. */
export function HoldingLoader() {
  return null;
}
