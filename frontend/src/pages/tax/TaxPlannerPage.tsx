/** A member's deductions and tax for a financial year. */
export function TaxPlannerPage() {
  return null;
}
