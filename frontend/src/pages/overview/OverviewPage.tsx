/** The family's overview: net worth and where it sits. */
export function OverviewPage() {
  return null;
}
