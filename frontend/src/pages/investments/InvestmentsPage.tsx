/** Every market holding of the family. */
export function InvestmentsPage() {
  return null;
}
