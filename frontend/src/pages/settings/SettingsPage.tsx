/** The family's settings. */
export function SettingsPage() {
  return null;
}
