/** Statement imports. */
export function ImportPage() {
  return null;
}
