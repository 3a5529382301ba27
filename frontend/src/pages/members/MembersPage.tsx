/** The family's members. */
export function MembersPage() {
  return null;
}
