/** Net worth over time and year by year. */
export function ReportsPage() {
  return null;
}
