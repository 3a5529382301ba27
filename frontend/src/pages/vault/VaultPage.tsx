/** Encrypted documents and the emergency notes. */
export function VaultPage() {
  return null;
}
