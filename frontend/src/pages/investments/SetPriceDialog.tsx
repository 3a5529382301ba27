export function SetPriceDialog(_: { instrumentId: number; onClose: () => void; onSaved: () => void | Promise<void> }) {
  return null;
}
