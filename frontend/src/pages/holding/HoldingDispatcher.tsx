/** An asset's page: deposit, NPS account, property, policy or loan. */
export function HoldingDispatcher() {
  return null;
}
