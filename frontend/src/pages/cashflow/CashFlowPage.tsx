/** This month and the year, month by month. */
export function CashFlowPage() {
  return null;
}
